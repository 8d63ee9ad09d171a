#ifndef SCREENCHOICE_H
#define SCREENCHOICE_H

#include <QByteArray>
#include <QStringList>
#include <QVector>

class Cfg;

// What Qt's application will try to open, read from the environment and the
// arguments as Qt reads them: the platform names in the order tried
// (lower-cased, without their options), the X display the xcb platform
// connects to, and where in argv a "-platform"/"--platform" value stands.
struct QtScreenRequest
{
    QStringList platforms;
    QByteArray xDisplay;
    QVector<int> platformValues;
};
QtScreenRequest qtScreenRequest(int argc, char *const *argv);

// Whether the platform can open a screen: offscreen and minimal always; xcb
// when its X server completes a connection, wayland ones when the compositor's
// socket accepts one, each within timeoutMs (a connection that does not come
// counts as none); any other platform is left to Qt.
bool platformOpens(const QString &platform, const QByteArray &xDisplay, int timeoutMs);

// Where no platform Qt will try can open, a "-x" start runs headless:
// QT_QPA_PLATFORM and any "-platform" value in argv are set to offscreen.
// Without "-x" it writes one line to stderr and returns false: the program
// can not start. Called before the application is made and before any thread
// is started (the connections are tried in a child process).
bool chooseScreen(const Cfg &store, int argc, char **argv);

#endif

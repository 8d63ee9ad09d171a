#ifndef TESTDISPLAYS_H
#define TESTDISPLAYS_H

#include <QProcess>
#include <QString>
#include <memory>
#include <vector>

// Displays for start-up tests: an Xvfb server, weston's headless compositor,
// and sockets that accept connections and never answer (a frozen X server or
// compositor). Everything started ends with the object.
class TestDisplays
{
public:
    ~TestDisplays();

    // Starts Xvfb; its DISPLAY value (":N"), empty where Xvfb is missing or
    // did not start.
    QString startX();
    // Starts weston's headless back end with the socket name in runtimeDir;
    // false where weston or Qt's Wayland plugin is missing, or it did not start.
    bool startWeston(const QString &runtimeDir, const QString &name);
    // A Unix socket at path that accepts and never answers.
    bool silentSocket(const QString &path);
    // A loopback TCP port of an X display that accepts and never answers; its
    // DISPLAY value ("127.0.0.1:N"), empty where no port was free.
    QString silentXServer();

    // Whether Qt's Wayland plugin and its GTK 3 theme are installed.
    static bool hasQtWayland();
    static bool hasGtkTheme();

private:
    std::vector<std::unique_ptr<QProcess>> servers;
    std::vector<int> sockets;
};

#endif

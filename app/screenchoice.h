#ifndef SCREENCHOICE_H
#define SCREENCHOICE_H

class Cfg;

// Asks Qt whether the application opens its screen: a child process makes it
// as the program will (the same arguments and environment), within a time
// limit. A "-display" value is set as DISPLAY first, for the theme too. Where
// it does not open, a "-x" start runs headless: QT_QPA_PLATFORM and any
// "-platform" value in argv are set to offscreen and no platform theme is
// asked for; without "-x" one line with Qt's reason goes to stderr and the
// result is false: the program can not start. Where no child can be made, a
// "-x" start runs headless and any other start is left to Qt. Called before
// the application is made and before any thread is started.
bool chooseScreen(const Cfg &store, int argc, char **argv);

#endif

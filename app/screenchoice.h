#ifndef SCREENCHOICE_H
#define SCREENCHOICE_H

class Cfg;

// Where no platform Qt will try can open, a "-x" start runs headless:
// QT_QPA_PLATFORM and any "-platform" value in argv are set to offscreen.
// Without "-x" it writes one line to stderr and returns false: the program
// can not start. Called before the application is made and before any thread
// is started (the connections are tried in a child process).
bool chooseScreen(const Cfg &store, int argc, char **argv);

#endif

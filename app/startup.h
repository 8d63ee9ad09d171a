#ifndef STARTUP_H
#define STARTUP_H

#include <QString>

class Cfg;

// The configuration file start-up reads: "config.cfg" in appDir, or the file
// named by "-c", or by "-config" (which wins).
QString chooseConfigFile(const Cfg &store, const QString &appDir);

// Sets dataRoot, batchRoot and showAnalyzer2Button from the file's keys and
// the options "-d", "-br" and "-showA2B" (the options win when present).
void applyStartupSettings(const Cfg &store);

// Options that steer the start.
struct StartupOptions
{
    bool noTranslation;
    bool execBatch;
    // "-b" and its file, else "batchFile.bat" in the working directory; an
    // empty name loads nothing.
    QString batchFile;
    bool batchFileNamed;
    // Whether start-up loads batchFile: a named one always (a failure is
    // logged), the default one only when it is there.
    bool loadsBatchFile() const;
};
StartupOptions startupOptions(const Cfg &store);

class QTranslator;

// Loads the Japanese catalogue into own and installs it; when that worked,
// Qt's own Japanese catalogue (its dialogs' texts) is installed beside it and
// lives as long as the application. Returns whether own was installed.
bool installTranslation(QTranslator *own);

// The one place the program's globals are set up: core tables and roots,
// the files of the process's control groups, resources, the batch tables,
// the Victoreen table and every meta type that travels in queued signals.
// Later calls change nothing.
void initApplication();
// Registers every type that crosses threads, under every name used.
void registerMetaTypes();

// Where no platform is chosen (QT_QPA_PLATFORM unset or empty, no
// "-platform") and no display can be opened (no WAYLAND_DISPLAY, and DISPLAY
// unset or naming an X server that does not answer), a "-x" start runs
// headless: QT_QPA_PLATFORM is set to offscreen. Without "-x" it writes one
// line to stderr and returns false: the program can not start. Called before
// the application is made.
bool chooseScreen(const Cfg &store);

// Ends the program with "Not enough memory to start the program" (exit
// status 1) when the process's data or address-space limit leaves less room
// than the program needs to start and run a small batch. Called first thing,
// before anything of Qt is made; allocates nothing.
void checkRoomToStart() noexcept;

#endif

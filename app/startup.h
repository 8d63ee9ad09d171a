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
    // What followed "-x" on the command line: "-x" takes no file, and a start
    // that names one runs nothing.
    QString execValue;
    // Whether start-up loads batchFile: a named one always (a failure is
    // logged), the default one only when it is there.
    bool loadsBatchFile() const;
};
StartupOptions startupOptions(const Cfg &store);

// The line for a value given to "-x": it names the file and says how to run it
// (the name quoted for a shell where it needs quotes).
QString execValueLine(const QString &value);
// The line for a "-b" without a file name.
QString emptyBatchFileLine();

// Whether the program runs without a screen (the offscreen or minimal platform).
bool isHeadless();

class BatchCtrl;

// Loads the batch file into the editor and, with "-x", runs the editor's
// lines. Headless, the program then ends with the run (see startup.cpp). A
// value given to "-x" runs nothing: execValueLine goes to the log instead,
// shown in the batch window.
void startBatch(BatchCtrl *batch, const StartupOptions &options);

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

// Ends the program with "Not enough memory to start the program" (exit
// status 1) when the process's data or address-space limit leaves less room
// than the program needs to start and run a small batch. Called first thing,
// before anything of Qt is made; allocates nothing.
void checkRoomToStart() noexcept;

#endif

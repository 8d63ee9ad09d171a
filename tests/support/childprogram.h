#ifndef CHILDPROGRAM_H
#define CHILDPROGRAM_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

// One of the programs run as a user runs it, headless, over a batch file in
// a folder: resource limits set and a control group joined in the child
// before it starts, the environment extended, stdout and stderr kept together.
class ChildProgram : public QProcess
{
public:
    // program -c /dev/null -e -d dir -b batch -x, run in dir.
    ChildProgram(const QString &program, const QString &dir, const QString &batch);

    // A limit of the child (RLIMIT_DATA, RLIMIT_AS in bytes; RLIMIT_NPROC).
    void setLimit(int resource, qint64 bytes);
    void setEnv(const QString &name, const QString &value);
    // The control group (its folder) the child joins; one that can not be
    // joined ends it with exit status 125.
    void setGroup(const QString &folder);
    // Leaves the variable out of the child's environment.
    void unsetEnv(const QString &name);
    // Started without "-x": the batch is loaded, not run.
    void withoutRun();
    // Run as this user (and its group, without others), the limits then set.
    void setUser(uint uid, uint gid);
    // Started with these arguments instead.
    void replaceArguments(const QStringList &args);

    // Runs the programs, at most parallel at once; one still running after
    // boundMs is killed.
    static void runAll(const std::vector<ChildProgram *> &programs, int parallel, int boundMs);

    // Ended by itself with an exit status, not killed and not by a signal.
    bool endedByItself() const;
    int status() const { return exitCode(); }
    const QByteArray &log() const { return out; }
    // What ran and how it ended, with the end of its log.
    std::string describe() const;

protected:
    void setupChildProcess() override;

private:
    void begin();

    QString name;
    QStringList settings;
    std::vector<std::pair<int, qint64>> limits;
    QByteArray groupProcs;
    int user = -1, group = -1;
    QProcessEnvironment env;
    QStringList arguments;
    QByteArray out;
    bool killed = false;
};

#endif

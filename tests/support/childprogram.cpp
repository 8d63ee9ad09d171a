#include "childprogram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include "support/memorygroup.h"

ChildProgram::ChildProgram(const QString &program, const QString &dir, const QString &batch)
    : name(QFileInfo(program).fileName()), env(QProcessEnvironment::systemEnvironment()),
      arguments({"-c", "/dev/null", "-e", "-d", dir, "-b", batch, "-x"})
{
    setProgram(program);
    setWorkingDirectory(dir);
    setProcessChannelMode(QProcess::MergedChannels);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir);
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    settings << batch;
}

void ChildProgram::setLimit(int resource, qint64 bytes)
{
    limits.emplace_back(resource, bytes);
    if (resource == RLIMIT_NPROC)
        settings << QString("ulimit -u %1").arg(bytes);
    else
        settings << QString("%1 %2 KB").arg(resource == RLIMIT_AS ? "ulimit -v" : "ulimit -d").arg(bytes >> 10);
}

void ChildProgram::setEnv(const QString &variable, const QString &value)
{
    env.insert(variable, value);
    settings << variable + "=" + value;
}

void ChildProgram::setGroup(const QString &folder)
{
    groupProcs = QFile::encodeName(folder + "/cgroup.procs");
    settings << "cgroup " + folder;
}

void ChildProgram::unsetEnv(const QString &variable)
{
    env.remove(variable);
    settings << "no " + variable;
}

void ChildProgram::withoutRun()
{
    arguments.removeAll("-x");
    settings << "without -x";
}

void ChildProgram::replaceArguments(const QStringList &args)
{
    arguments = args;
    settings << "arguments " + args.join(' ');
}

void ChildProgram::setUser(uint uid, uint gid)
{
    user = int(uid);
    group = int(gid);
    settings << QString("user %1").arg(uid);
}

void ChildProgram::setupChildProcess()
{
    // A limit of processes set before the user changes would fail its exec.
    if (user >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(group)) != 0 || setuid(uid_t(user)) != 0))
        _exit(125);
    for (const auto &l : limits) {
        const struct rlimit limit = {rlim_t(l.second), rlim_t(l.second)};
        setrlimit(l.first, &limit);
    }
    if (!groupProcs.isEmpty() && !joinGroup(groupProcs.constData()))
        _exit(125);
}

void ChildProgram::begin()
{
    setProcessEnvironment(env);
    setArguments(arguments);
    start();
}

void ChildProgram::runAll(const std::vector<ChildProgram *> &programs, int parallel, int boundMs)
{
    std::vector<QElapsedTimer> clocks(programs.size());
    size_t next = 0;
    for (;;) {
        int running = 0;
        for (size_t k = 0; k < next; k++) {
            ChildProgram &p = *programs[k];
            p.out += p.readAll();
            if (p.state() == QProcess::NotRunning)
                continue;
            if (clocks[k].elapsed() > boundMs) {
                p.killed = true;
                p.kill();
                p.waitForFinished();
                p.out += p.readAll();
                continue;
            }
            running++;
        }
        for (; running < parallel && next < programs.size(); running++, next++) {
            clocks[next].start();
            programs[next]->begin();
            programs[next]->waitForStarted();
        }
        if (running == 0 && next == programs.size())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}

bool ChildProgram::endedByItself() const
{
    return !killed && error() != QProcess::FailedToStart && exitStatus() == QProcess::NormalExit;
}

std::string ChildProgram::describe() const
{
    QString how = killed ? QString("killed, still running")
                 : exitStatus() == QProcess::CrashExit ? QString("ended by a signal")
                                                       : QString("exit status %1").arg(exitCode());
    return QString("%1 (%2): %3; log ends:\n%4")
        .arg(name, settings.join(", "), how, QString::fromLocal8Bit(out.right(1500)))
        .toStdString();
}

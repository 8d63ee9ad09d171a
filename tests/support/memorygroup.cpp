/*
 * Manages a v1 memory control group for tests. own reads the process's group from
 * /proc/self/cgroup, and the constructor makes a child folder and writes its limit. join and
 * joinGroup move a process in through cgroup.procs, and the destructor moves the test process out
 * before removing the folder.
 */
#include "support/memorygroup.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each group made by this process its own folder name beside the pid.
int groupsMade = 0;

QByteArray procsOf(const QString &folder) { return QFile::encodeName(folder + "/cgroup.procs"); }

} // namespace

bool joinGroup(const char *procs) noexcept
{
    const int fd = ::open(procs, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Writing 0 moves the writing process itself, and only open, write and close are used, so it
    // can run in a forked child.
    const bool done = ::write(fd, "0", 1) == 1;
    return ::close(fd) == 0 && done;
}

QString MemoryGroup::own()
{
    QFile f("/proc/self/cgroup");
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        // A v1 line reads id:controllers:path, and the controller field may join several names
        // with commas.
        if (fields.size() == 3 && fields[1].split(',').contains("memory"))
            return "/sys/fs/cgroup/memory" + QFile::decodeName(fields[2]);
    }
    return QString();
}

MemoryGroup::MemoryGroup(const QString &parent, qint64 limit)
    : parent(parent), dir(QString("%1/vantoscope-test-%2-%3").arg(parent).arg(getpid()).arg(groupsMade++))
{
    if (parent.isEmpty() || !QFile::exists(parent + "/memory.limit_in_bytes")) {
        failure = "no v1 memory control group to make a group in";
        return;
    }
    if (::mkdir(QFile::encodeName(dir).constData(), 0755) != 0) {
        failure = QString("can not make %1: %2").arg(dir, strerror(errno));
        return;
    }
    QFile f(dir + "/memory.limit_in_bytes");
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(limit)) < 0 || !f.flush())
        failure = QString("can not set the limit of %1: %2").arg(dir, f.errorString());
}

MemoryGroup::~MemoryGroup()
{
    QFile procs(dir + "/cgroup.procs");
    // The folder can not be removed while this process is still listed in it, so it rejoins the
    // parent first.
    if (procs.open(QIODevice::ReadOnly) && procs.readAll().split('\n').contains(QByteArray::number(getpid())))
        joinGroup(procsOf(parent).constData());
    // A process that ended leaves its group a moment later.
    for (int k = 0; k < 100 && QFile::exists(dir) && ::rmdir(QFile::encodeName(dir).constData()) != 0; k++)
        QThread::msleep(20);
}

bool MemoryGroup::join()
{
    return made() && joinGroup(procsOf(dir).constData());
}

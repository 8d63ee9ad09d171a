#ifndef CGROUPMEMORY_H
#define CGROUPMEMORY_H

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// The memory limit of the control group the process runs in, and of the
// groups above it: cgroup v2 (memory.max, memory.current) or v1
// (memory.limit_in_bytes, memory.usage_in_bytes). The group is the one
// /proc/self/cgroup names, taken relative to the root of the hierarchy's
// mount found in /proc/self/mountinfo (a container mounts its own group as
// the root), under /sys/fs/cgroup/memory or /sys/fs/cgroup where mountinfo
// names none. The file cache a group may drop (its inactive files) does not
// count as used. The paths can be given, so that other files stand in for them.
class CgroupMemory
{
public:
    // Finds the group and those above it; their numbers are read at each ask.
    explicit CgroupMemory(const QString &procCgroup = QStringLiteral("/proc/self/cgroup"),
                          const QString &mountInfo = QStringLiteral("/proc/self/mountinfo"),
                          const QString &mount = QStringLiteral("/sys/fs/cgroup"));

    // The process's groups, found at the first ask.
    static const CgroupMemory &ofProcess();

    // The lowest limit of the group and those above it; -1 without one.
    qint64 limit() const noexcept;
    // The least of limit less use over those groups; -1 without a limit.
    // Allocates nothing.
    qint64 room() const noexcept;
    // The process's group's folder; empty where none was found.
    QString folder() const { return own; }

private:
    // The lowest limit and least room, as limit() and room() give them.
    void read(qint64 &lowest, qint64 &left) const noexcept;

    // Each group's files: its limit, its use and memory.stat.
    struct Files
    {
        QByteArray max, used, stat;
    };
    QVector<Files> groups;
    const char *inactiveKey = "";
    QString own;
};

#endif

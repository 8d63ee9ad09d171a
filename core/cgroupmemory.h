#ifndef CGROUPMEMORY_H
#define CGROUPMEMORY_H

#include <QString>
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
    explicit CgroupMemory(const QString &procCgroup = QStringLiteral("/proc/self/cgroup"),
                          const QString &mountInfo = QStringLiteral("/proc/self/mountinfo"),
                          const QString &mount = QStringLiteral("/sys/fs/cgroup"));

    // The lowest limit of the group and those above it; -1 without one.
    qint64 limit() const { return lowest; }
    // The least of limit less use over those groups; -1 without a limit.
    qint64 room() const { return left; }
    // The process's group's folder; empty where none was found.
    QString folder() const { return own; }

private:
    void readGroup(const QString &folder, bool v2);

    qint64 lowest = -1;
    qint64 left = -1;
    QString own;
};

#endif

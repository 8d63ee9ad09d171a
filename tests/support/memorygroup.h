#ifndef MEMORYGROUP_H
#define MEMORYGROUP_H

#include <QString>
#include <QtGlobal>

// A v1 memory control group with a limit, made inside the folder of another
// (as root where the memory controller is a v1 hierarchy), removed with the
// object once its processes have left; the calling process, when in it,
// goes back to the group above first.
class MemoryGroup
{
public:
    MemoryGroup(const QString &parent, qint64 limit);
    ~MemoryGroup();
    MemoryGroup(const MemoryGroup &) = delete;
    MemoryGroup &operator=(const MemoryGroup &) = delete;

    // The test process's group in a v1 memory hierarchy at its usual place,
    // /sys/fs/cgroup/memory; empty where there is none.
    static QString own();

    bool made() const { return failure.isEmpty(); }
    // Why it could not be made.
    QString reason() const { return failure; }
    QString folder() const { return dir; }
    // Moves the calling process into the group.
    bool join();

private:
    QString parent, dir, failure;
};

// Writes "0" (the writer) to a group's cgroup.procs; allocates nothing, for a
// child between fork and exec.
bool joinGroup(const char *procs) noexcept;

#endif

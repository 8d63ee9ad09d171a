// The control group's limit and use, read through files laid out as the
// kernel lays them out (v2 and v1), the groups above the process's included.
#include <gtest/gtest.h>

#include "core/cgroupmemory.h"
#include "support/testfiles.h"

namespace {

const qint64 MB = 1 << 20;

QByteArray bytes(qint64 v) { return QByteArray::number(v) + "\n"; }

// A group's files: limit and use (v2 names, or v1's), with a memory.stat
// giving its inactive file cache.
void writeGroup(const TestFiles &f, const QString &folder, bool v2, qint64 max, qint64 used,
                qint64 inactive)
{
    f.write(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"), bytes(max));
    f.write(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"), bytes(used));
    f.write(folder + "/memory.stat",
            QByteArray("anon 1\n") + (v2 ? "inactive_file " : "total_inactive_file ") + bytes(inactive));
}

TEST(CgroupMemory, LimitAndRoomOfTheGroupAndThoseAboveIt)
{
    TestFiles f;
    // v2: the job's group lies in a slice with a lower limit; the group's
    // inactive file cache does not count as used.
    const QString v2 = f.write("v2/cgroup", "0::/user.slice/job\n");
    f.write("v2fs/memory.max", "max\n");
    writeGroup(f, "v2fs/user.slice", true, 900 * MB, 600 * MB, 0);
    writeGroup(f, "v2fs/user.slice/job", true, 1000 * MB, 500 * MB, 200 * MB);
    CgroupMemory group(v2, f.path("v2fs"));
    EXPECT_EQ(group.limit(), 900 * MB);
    EXPECT_EQ(group.room(), 300 * MB);
    // The job's own room is the lower once the slice gives more.
    f.write("v2fs/user.slice/memory.current", bytes(100 * MB));
    EXPECT_EQ(CgroupMemory(v2, f.path("v2fs")).room(), 700 * MB);
    // Use past the limit leaves no room.
    f.write("v2fs/user.slice/job/memory.current", bytes(1400 * MB));
    EXPECT_EQ(CgroupMemory(v2, f.path("v2fs")).room(), 0);

    // v1, the memory controller beside others; v1's "no limit" is a huge number.
    const QString v1 = f.write("v1/cgroup", "5:cpu,cpuacct:/x\n4:memory,blkio:/docker/abc\n0::/\n");
    f.write("v1fs/memory/memory.limit_in_bytes", "9223372036854771712\n");
    f.write("v1fs/memory/docker/memory.limit_in_bytes", "9223372036854771712\n");
    writeGroup(f, "v1fs/memory/docker/abc", false, 2048 * MB, 1024 * MB, 24 * MB);
    CgroupMemory v1Group(v1, f.path("v1fs"));
    EXPECT_EQ(v1Group.limit(), 2048 * MB);
    EXPECT_EQ(v1Group.room(), 1048 * MB);

    // Inside a container the group named is not there: the mount's root is the group.
    const QString inside = f.write("in/cgroup", "0::/machine.slice/outside\n");
    writeGroup(f, "infs", true, 512 * MB, 12 * MB, 0);
    EXPECT_EQ(CgroupMemory(inside, f.path("infs")).room(), 500 * MB);

    // No limit anywhere, no cgroup file, an empty one: nothing known.
    for (const CgroupMemory &none :
         {CgroupMemory(v2, f.path("nothing")), CgroupMemory(f.path("missing"), f.path("v2fs")),
          CgroupMemory(f.write("empty", ""), f.path("v2fs"))}) {
        EXPECT_EQ(none.limit(), -1);
        EXPECT_EQ(none.room(), -1);
    }
}

} // namespace

// The control group's limit and use, read through files laid out as the
// kernel lays them out (v2 and v1), the groups above the process's included.
#include <gtest/gtest.h>

#include "core/cgroupmemory.h"
#include "support/testfiles.h"

namespace {

const qint64 MB = 1 << 20;

QByteArray bytes(qint64 v) { return QByteArray::number(v) + "\n"; }

TEST(CgroupMemory, LimitAndRoomOfTheGroupAndThoseAboveIt)
{
    TestFiles f;
    // v2: the job's group lies in a slice with a lower limit; the group's
    // inactive file cache does not count as used.
    const QString v2 = f.write("v2/cgroup", "0::/user.slice/job\n");
    f.write("v2fs/memory.max", "max\n");
    f.write("v2fs/user.slice/memory.max", bytes(900 * MB));
    f.write("v2fs/user.slice/memory.current", bytes(600 * MB));
    f.write("v2fs/user.slice/job/memory.max", bytes(1000 * MB));
    f.write("v2fs/user.slice/job/memory.current", bytes(500 * MB));
    f.write("v2fs/user.slice/job/memory.stat", "anon 1\ninactive_file " + bytes(200 * MB));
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
    f.write("v1fs/memory/docker/abc/memory.limit_in_bytes", bytes(2048 * MB));
    f.write("v1fs/memory/docker/abc/memory.usage_in_bytes", bytes(1024 * MB));
    f.write("v1fs/memory/docker/abc/memory.stat", "cache 5\ntotal_inactive_file " + bytes(24 * MB));
    CgroupMemory v1Group(v1, f.path("v1fs"));
    EXPECT_EQ(v1Group.limit(), 2048 * MB);
    EXPECT_EQ(v1Group.room(), 1048 * MB);

    // Inside a container the group named is not there: the mount's root is the group.
    const QString inside = f.write("in/cgroup", "0::/machine.slice/outside\n");
    f.write("infs/memory.max", bytes(512 * MB));
    f.write("infs/memory.current", bytes(12 * MB));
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

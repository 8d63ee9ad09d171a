// The control group's limit and use, read through files laid out as the
// kernel lays them out (v2 and v1, mounted as on a hybrid host or in a
// container), the groups above the process's included; and through the real
// files of a group made for the test process.
#include <gtest/gtest.h>

#include "core/cgroupmemory.h"
#include "support/memorygroup.h"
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

// A line of mountinfo: the hierarchy's root seen at point, its blanks escaped.
QByteArray mountLine(const QString &root, const QString &point, const QByteArray &type,
                     const QByteArray &options)
{
    return "40 32 0:38 " + root.toLocal8Bit() + " " + QString(point).replace(' ', "\\040").toLocal8Bit()
           + " rw,nosuid shared:9 - " + type + " " + type + " rw," + options + "\n";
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
    CgroupMemory group(v2, f.path("none"), f.path("v2fs"));
    EXPECT_EQ(group.limit(), 900 * MB);
    EXPECT_EQ(group.room(), 300 * MB);
    // The job's own room is the lower once the slice gives more.
    f.write("v2fs/user.slice/memory.current", bytes(100 * MB));
    EXPECT_EQ(CgroupMemory(v2, f.path("none"), f.path("v2fs")).room(), 700 * MB);
    // Use past the limit leaves no room.
    f.write("v2fs/user.slice/job/memory.current", bytes(1400 * MB));
    EXPECT_EQ(CgroupMemory(v2, f.path("none"), f.path("v2fs")).room(), 0);

    // v1, the memory controller beside others; v1's "no limit" is a huge number.
    const QString v1 = f.write("v1/cgroup", "5:cpu,cpuacct:/x\n4:memory,blkio:/docker/abc\n0::/\n");
    f.write("v1fs/memory/memory.limit_in_bytes", "9223372036854771712\n");
    f.write("v1fs/memory/docker/memory.limit_in_bytes", "9223372036854771712\n");
    writeGroup(f, "v1fs/memory/docker/abc", false, 2048 * MB, 1024 * MB, 24 * MB);
    CgroupMemory v1Group(v1, f.path("none"), f.path("v1fs"));
    EXPECT_EQ(v1Group.limit(), 2048 * MB);
    EXPECT_EQ(v1Group.room(), 1048 * MB);

    // Inside a container the group named is not there: the mount's root is the group.
    const QString inside = f.write("in/cgroup", "0::/machine.slice/outside\n");
    writeGroup(f, "infs", true, 512 * MB, 12 * MB, 0);
    EXPECT_EQ(CgroupMemory(inside, f.path("none"), f.path("infs")).room(), 500 * MB);

    // No limit anywhere, no cgroup file, an empty one: nothing known.
    for (const CgroupMemory &none :
         {CgroupMemory(v2, f.path("none"), f.path("nothing")),
          CgroupMemory(f.path("missing"), f.path("none"), f.path("v2fs")),
          CgroupMemory(f.write("empty", ""), f.path("none"), f.path("v2fs"))}) {
        EXPECT_EQ(none.limit(), -1);
        EXPECT_EQ(none.room(), -1);
    }
}

// The mounts named in mountinfo win over the usual places: on a hybrid host
// the memory controller's v1 hierarchy (here at a point with a blank), not
// v2's; in a container whose own group is the mount's root, the path named is
// taken below that root, and "0::/" is the root itself.
TEST(CgroupMemory, GroupsUnderTheMountsMountinfoNames)
{
    TestFiles f;
    const QString hybrid = f.write("hybrid/cgroup", "5:cpu:/\n4:memory:/jobs/42\n0::/user.slice\n");
    const QString mounts = f.write(
        "hybrid/mountinfo", "32 23 0:29 / " + f.path("fs").toLocal8Bit() + " rw - tmpfs tmpfs rw\n"
                                + mountLine("/", f.path("fs/cpu"), "cgroup", "cpu")
                                + mountLine("/", f.path("fs/v1 memory"), "cgroup", "memory")
                                + mountLine("/", f.path("fs/unified"), "cgroup2", "nsdelegate"));
    writeGroup(f, "fs/unified/user.slice", true, 100 * MB, 0, 0);
    writeGroup(f, "fs/v1 memory/jobs", false, 800 * MB, 100 * MB, 0);
    writeGroup(f, "fs/v1 memory/jobs/42", false, 1000 * MB, 600 * MB, 50 * MB);
    const CgroupMemory job(hybrid, mounts, f.path("nothing"));
    EXPECT_EQ(job.folder(), f.path("fs/v1 memory/jobs/42"));
    EXPECT_EQ(job.limit(), 800 * MB);
    EXPECT_EQ(job.room(), 450 * MB);

    // The group that holds the container is the v1 mount's root: the process's
    // own group lies below it, with the least room.
    const QString batch = f.write("ctr/cgroup", "4:memory:/docker/abc/batch\n0::/\n");
    const QString ctrMounts =
        f.write("ctr/mountinfo", mountLine("/docker/abc", f.path("ctr/memory"), "cgroup", "memory"));
    writeGroup(f, "ctr/memory", false, 300 * MB, 100 * MB, 0);
    writeGroup(f, "ctr/memory/batch", false, 250 * MB, 200 * MB, 0);
    const CgroupMemory inBatch(batch, ctrMounts, f.path("nothing"));
    EXPECT_EQ(inBatch.folder(), f.path("ctr/memory/batch"));
    EXPECT_EQ(inBatch.limit(), 250 * MB);
    EXPECT_EQ(inBatch.room(), 50 * MB);
    // v2 in a namespace of its own: the files at the mount's root.
    const QString v2Mounts = f.write("v2/mountinfo", mountLine("/", f.path("v2"), "cgroup2", "nsdelegate"));
    writeGroup(f, "v2", true, 512 * MB, 12 * MB, 0);
    EXPECT_EQ(CgroupMemory(f.write("v2/cgroup", "0::/\n"), v2Mounts, f.path("nothing")).room(), 500 * MB);
}

// The real /proc/self/cgroup and mountinfo name the test process's group;
// moved into a group made with a limit, below one made inside it, it reads
// that limit (or a lower one above) from the files under /sys.
TEST(CgroupMemory, TheRealGroupOfTheProcess)
{
    const CgroupMemory own;
    MemoryGroup outer(MemoryGroup::own(), 1536 * MB);
    if (!outer.made())
        GTEST_SKIP() << outer.reason().toStdString();
    EXPECT_EQ(own.folder(), MemoryGroup::own());
    MemoryGroup inner(outer.folder(), 4096 * MB);
    ASSERT_TRUE(inner.made() && inner.join()) << inner.reason().toStdString();
    const CgroupMemory joined;
    EXPECT_EQ(joined.folder(), inner.folder());
    const qint64 limit = own.limit() < 0 ? 1536 * MB : qMin(own.limit(), 1536 * MB);
    EXPECT_EQ(joined.limit(), limit);
    EXPECT_GT(joined.room(), 0);
    EXPECT_LE(joined.room(), limit);
}

} // namespace

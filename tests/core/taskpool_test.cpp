// A pool whose threads could not all be started (the data limit leaves no
// room for their stacks) runs every task all the same, on the threads that
// started or in the caller, and neither its waits nor its end hang. Idle
// threads end and are started again for the next tasks.
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <sys/resource.h>

#include "core/taskpool.h"
#include "core/workerthread.h"
#include "support/procstatus.h"
#include "support/timing.h"
#include "support/waitfor.h"

namespace {

// In a child: room for `stacks` thread stacks and less than one more, then
// 200 tasks.
void runWithRoomFor(int stacks)
{
    const qint64 stackBytes = workerStackBytes();
    const rlim_t room = rlim_t((procStatus("VmData") << 10) + qint64(stacks) * stackBytes + stackBytes / 2);
    const struct rlimit data = {room, room};
    setrlimit(RLIMIT_DATA, &data);
    std::atomic<int> ran{0};
    {
        TaskPool pool(4);
        for (int k = 0; k < 200; k++)
            pool.start([&ran] { ran++; });
        pool.waitForDone();
        if (ran != 200 || pool.maxThreadCount() < 1 || pool.maxThreadCount() > qMax(stacks, 1))
            std::exit(2);
        ran = 0;
        for (int k = 0; k < 50; k++) {
            if (!pool.tryStart([&ran] { ran++; }))
                ran++;   // no idle thread: done here
        }
    }   // the pool's end waits for its tasks
    std::exit(ran == 50 ? 0 : 3);
}

TEST(TaskPool, ThreadsThatCouldNotStartAreNeverWaitedFor)
{
    SKIP_IN_SANITIZER_BUILDS();
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (int stacks : {0, 2, 8})
        EXPECT_EXIT(runWithRoomFor(stacks), ::testing::ExitedWithCode(0), "") << stacks;
}

TEST(TaskPool, IdleThreadsEndAndAreStartedAgain)
{
    const qint64 before = procStatus("Threads");
    TaskPool pool(4, 100);
    QThread *const main = QThread::currentThread();
    for (int round = 0; round < 3; round++) {
        std::atomic<int> onPool{0};
        for (int k = 0; k < 100; k++)
            pool.start([&] { onPool += QThread::currentThread() != main; });
        pool.waitForDone();
        EXPECT_EQ(onPool, 100) << round;
        EXPECT_TRUE(waitFor([&] { return procStatus("Threads") == before; }, 5000 * SlowBuild))
            << round << ": " << procStatus("Threads") << " threads, " << before << " before";
    }
}

} // namespace

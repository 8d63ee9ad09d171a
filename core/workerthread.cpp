/*
 * Tracks the process's thread count against a shared peak, and starts worker threads with a fixed
 * stack size. The worker object moves into its thread only when that thread actually started.
 */
#include "core/workerthread.h"

#include <QDebug>
#include <QThread>

#include <atomic>

#include "core/procfile.h"

namespace {

std::atomic<int> peak{1};

} // namespace

int threadsRunning()
{
    return int(qMax<qint64>(procNumber("/proc/self/status", "Threads"), 1));
}

void noteThreads()
{
    const int now = threadsRunning();
    int seen = peak;
    // compare_exchange_weak reloads seen on failure, so the loop ends once the stored peak is at
    // least now.
    while (now > seen && !peak.compare_exchange_weak(seen, now))
        ;
}

int threadsPeak()
{
    return peak;
}

int workerStackBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 0;
#else
    // 2 << 20 is 2 MiB.
    return 2 << 20;
#endif
}

bool startWorkerThread(QThread *thread, QObject *worker)
{
    thread->setStackSize(uint(workerStackBytes()));
    thread->start(QThread::InheritPriority);
    if (!thread->isRunning() && !thread->isFinished()) {
        qDebug() << "Can't start the thread" << thread->objectName()
                 << "; its work runs in this thread";
        return false;
    }
    worker->moveToThread(thread);
    noteThreads();
    return true;
}

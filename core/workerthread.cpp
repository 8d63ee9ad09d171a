#include "core/workerthread.h"

#include <QDebug>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<int> peak{1};

} // namespace

int threadsRunning()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 1;
    char line[256];
    int n = 0;
    while (n == 0 && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "Threads:", 8) == 0 && std::sscanf(line + 8, "%d", &n) != 1)
            n = 0;
    }
    std::fclose(f);
    return qMax(n, 1);
}

void noteThreads()
{
    const int now = threadsRunning();
    int seen = peak;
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

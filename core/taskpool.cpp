#include "core/taskpool.h"

#include <QDebug>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <new>

#include "core/ownallocation.h"
#include "core/workerthread.h"

namespace {

// How long warming waits for the next thread to report: one not seen by
// then counts as not started (a start that fails does so at once).
const int NextThreadMs = 1000;

// Memory that ran short outside what the task itself catches has ended
// the program where it ran short; any exception ends it (noexcept).
void runGuarded(const TaskPool::Task &task) noexcept
{
    task();
}

// Holds a pool thread until every thread asked for has come. A holder given
// to a thread that never started is never run: it shares the semaphores.
class Holder : public QRunnable
{
public:
    Holder(std::shared_ptr<QSemaphore> came, std::shared_ptr<QSemaphore> go)
        : came(std::move(came)), go(std::move(go))
    {
    }
    void run() override
    {
        came->release();
        go->acquire();
    }

private:
    std::shared_ptr<QSemaphore> came, go;
};

class PoolTask : public QRunnable
{
public:
    PoolTask(std::shared_ptr<TaskPool::Task> task, std::function<void()> ended)
        : task(std::move(task)), ended(std::move(ended))
    {
    }
    void run() override
    {
        runGuarded(*task);
        task.reset();   // its captures go before the pool is told
        ended();
    }

private:
    std::shared_ptr<TaskPool::Task> task;
    std::function<void()> ended;
};

} // namespace

TaskPool::TaskPool(int maxThreads, int idleMs)
    : pool(new QThreadPool), wanted(qMax(1, maxThreads)), idleMs(qMax(2, idleMs))
{
    pool->setExpiryTimeout(this->idleMs);
    pool->setStackSize(uint(workerStackBytes()));
}

TaskPool::~TaskPool()
{
    waitForDone();
    if (!lame)
        delete pool;   // its threads end; one that never started would be waited for
}

void TaskPool::setMaxThreadCount(int n)
{
    wanted = qMax(1, n);
    if (warmed && wanted < ready) {
        // Surplus threads end as they finish; with a thread counted that never
        // ran, the pool would end the ones that do.
        if (!lame)
            pool->setMaxThreadCount(wanted);
        ready = wanted;
    }
}

void TaskPool::warm() noexcept
{
    if (warmed && lame)
        return;
    // Idle threads are woken in turn: while each window of idleMs / 4 sees
    // as many tasks handed over as threads, with no longer gap, none has
    // waited idleMs, so none has ended. A busy pool is not emptied to check.
    if (warmed && ready >= wanted && !sinceHand.hasExpired(idleMs / 4)) {
        if (!window.hasExpired(idleMs / 4))
            return;
        if (handedInWindow >= ready) {
            window.start();
            handedInWindow = 0;
            return;
        }
    }
    waitForDone();   // the threads there are take the tasks below at once
    std::shared_ptr<QSemaphore> came, go;
    try {
        OwnAllocation own;
        came = std::make_shared<QSemaphore>();
        go = std::make_shared<QSemaphore>();
    } catch (const std::bad_alloc &) {
        return;   // tried again at the next task; none runs on a thread till then
    }
    warmed = true;
    const int n = wanted;
    // As many tasks as threads, each holding its thread until all have
    // come: the pool has to start (or keep) a thread for every one.
    pool->setMaxThreadCount(n);
    int asked = 0;
    for (; asked < n; asked++) {
        auto *h = OwnAllocation::make<Holder>(came, go);
        if (!h)
            break;
        pool->start(h);
    }
    int started = 0;
    while (started < asked && came->tryAcquire(1, NextThreadMs))
        started++;
    lame = started < asked;
    // Threads that ended idle would be started again by the pool itself,
    // unseen: a lame pool keeps its threads (set before they go idle).
    if (lame)
        pool->setExpiryTimeout(-1);
    go->release(asked);
    window.start();
    sinceHand.start();
    handedInWindow = 0;
    ready = started;
    noteThreads();
    if (started < n)
        qDebug("TaskPool: %d of %d threads started; going on with %d", started, n, started);
}

bool TaskPool::hand(std::shared_ptr<Task> &task, bool onlyIdle) noexcept
{
    warm();
    if (ready == 0)
        return false;
    // A function of this alone takes no allocation of its own.
    auto *r = OwnAllocation::make<PoolTask>(task, [this] { ended(); });
    if (!r)
        return false;
    {
        QMutexLocker hold(&lock);
        pending++;
    }
    if (onlyIdle ? pool->tryStart(r) : (pool->start(r), true)) {
        handedInWindow++;
        sinceHand.start();
        return true;
    }
    delete r;
    ended();
    return false;
}

void TaskPool::ended()
{
    QMutexLocker hold(&lock);
    if (--pending == 0)
        idle.wakeAll();
}

void TaskPool::start(Task task) noexcept
{
    std::shared_ptr<Task> t;
    try {
        OwnAllocation own;
        t = std::make_shared<Task>(std::move(task));
    } catch (const std::bad_alloc &) {
        runGuarded(task);   // not moved from: the allocation came first
        return;
    }
    if (!hand(t, false))
        runGuarded(*t);   // no thread, or no room to queue it: it runs here
}

bool TaskPool::tryStart(Task task) noexcept
{
    std::shared_ptr<Task> t;
    try {
        OwnAllocation own;
        t = std::make_shared<Task>(std::move(task));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return hand(t, true);
}

void TaskPool::waitForDone()
{
    QMutexLocker hold(&lock);
    while (pending > 0)
        idle.wait(&lock);
}

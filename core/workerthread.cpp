#include "core/workerthread.h"

#include <QDebug>
#include <QThread>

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
    return true;
}

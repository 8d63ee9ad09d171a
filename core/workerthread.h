#ifndef WORKERTHREAD_H
#define WORKERTHREAD_H

class QObject;
class QThread;

// The stack given to the program's worker and pool threads: several times the
// most their work was seen to take. 0 (the system's default) in sanitizer
// builds, whose instrumentation takes more.
int workerStackBytes();

// Starts thread (with a stack of workerStackBytes()) and moves worker (which lives in the calling thread) into
// it. A thread that cannot start (memory or threads running short) leaves
// the worker in the calling thread, where its queued calls still run; false
// then, with one debug line.
bool startWorkerThread(QThread *thread, QObject *worker);

#endif

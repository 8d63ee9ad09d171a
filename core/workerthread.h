#ifndef WORKERTHREAD_H
#define WORKERTHREAD_H

class QObject;
class QThread;

// The stack given to the program's worker and pool threads: several times the
// most their work was seen to take. 0 (the system's default) in sanitizer
// builds, whose instrumentation takes more.
int workerStackBytes();

// The threads the process runs now (1 where unknown); noteThreads() keeps
// the most seen, as threadsPeak(). The stacks of threads that ended stay
// mapped for new threads (glibc keeps up to StackCacheBytes of them).
int threadsRunning();
void noteThreads();
int threadsPeak();
constexpr int StackCacheBytes = 40 << 20;

// Starts thread (with a stack of workerStackBytes()) and moves worker (which lives in the calling thread) into
// it. A thread that cannot start (memory or threads running short) leaves
// the worker in the calling thread, where its queued calls still run; false
// then, with one debug line.
bool startWorkerThread(QThread *thread, QObject *worker);

#endif

#include "imagedata/loadtiff.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaType>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <limits>
#include <new>

#include "core/ownallocation.h"
#include "imagedata/errpoints.h"
#include "imagedata/tiffdata.h"
#include "imagedata/tiffdatabudget.h"
#include "imagedata/tiffdatalimits.h"

// One file decoded on the loader's pool. The task reads only its own copies.
// Whatever happens, a decode that ran releases its waiter and its turn is
// passed on, so neither the loader nor the files after it wait for ever.
struct FrameDecode
{
    FrameDecode(int index, const QString &file, const ErrPointsSnapshot &list,
                const ColorScale &scale, const std::shared_ptr<TiffDataBudget> &budget)
        : index(index), file(file), list(list), scale(scale), budget(budget),
          turn(budget->nextTurn())
    {
    }
    // A decode never started still passes its turn on.
    ~FrameDecode()
    {
        if (!ran)
            budget->pass(turn);
    }
    void run()
    {
        struct Ending
        {
            FrameDecode &d;
            ~Ending()
            {
                d.budget->pass(d.turn);   // no wait once the turn was taken
                d.done.release();
            }
        } ending{*this};
        ran = true;
        frame = LoadTiff::readFrame(file, list.list(), scale, budget.get(), turn, &forMemory);
    }
    // The frame, null when the file could not be read; waits for the decode.
    TiffData *take()
    {
        done.acquire();
        TiffData *f = frame;
        frame = nullptr;
        return f;
    }

    const int index;
    const QString file;
    const ErrPointsSnapshot list;
    const ColorScale scale;
    const std::shared_ptr<TiffDataBudget> budget;
    const int turn;
    TiffData *frame = nullptr;
    bool forMemory = false;
    std::atomic<bool> ran{false};
    QSemaphore done;
};

namespace {

bool isLive(const QString &file) { return file.contains(QStringLiteral("Live")); }

// Files decoded or decoding ahead of the one handed over, per decode thread.
const int RunAhead = 3;

} // namespace

LoadTiff::LoadTiff(QObject *parent)
    : QObject(parent), generation(0), pending(0), busy(false), index(0), decodeThreads(1),
      launchIndex(-1)
{
    // A core each is left to the GUI thread and this one: with every core
    // decoding, the decodes of new frames mostly wait for one another's page
    // faults.
    setDecodeThreads(QThread::idealThreadCount() - 2);
    connect(this, &LoadTiff::loadStart, this, &LoadTiff::treatQues);
    // Each step starts the next one through the worker's event loop, so the
    // depth of the call stack does not grow with the number of files.
    connect(this, &LoadTiff::loadNext, this, &LoadTiff::treatQues, Qt::QueuedConnection);
}

LoadTiff::~LoadTiff()
{
    discardDecodes();
}

void LoadTiff::setDecodeThreads(int n)
{
    decodeThreads = qBound(1, n, 64);
    pool.setMaxThreadCount(decodeThreads);
}

int LoadTiff::nextIndex(const LoadJob &job, int i)
{
    const qint64 next = qint64(i) + job.step;
    return next < job.files.size() - job.tail ? int(next) : -1;
}

void LoadTiff::discardDecodes()
{
    for (auto &d : decodes)
        delete d->take();
    decodes.clear();
}

bool LoadTiff::launchDecodes(const LoadJob &job)
{
    // More files in flight than threads: a slow file at the head does not
    // leave the other threads idle.
    while (launchIndex >= 0 && int(decodes.size()) < RunAhead * decodeThreads) {
        const QString file = job.files.at(launchIndex);
        if (!(job.skipLive && isLive(file))) {
            std::unique_ptr<FrameDecode> d(OwnAllocation::make<FrameDecode>(
                launchIndex, file, job.errPoints, job.colorScale, budget));
            if (!d)
                return false;
            FrameDecode *task = d.get();
            bool queued = true;
            try {
                OwnAllocation own;
                decodes.push_back(std::move(d));
            } catch (const std::bad_alloc &) {
                queued = false;   // d still holds it, and passes its turn on
            }
            if (!queued)
                return false;
            pool.start([task] { task->run(); });
        }
        launchIndex = nextIndex(job, launchIndex);
    }
    return true;
}

void LoadTiff::treatParallel()
{
    const LoadJob &job = queue.first();
    const bool launched = launchDecodes(job);
    if (decodes.empty()) {
        if (!launched)
            qDebug() << "LoadTiff: not enough memory, the rest of the load is left out";
        finishJob();
        return;
    }
    std::unique_ptr<FrameDecode> d = std::move(decodes.front());
    decodes.pop_front();
    // The next files decode while this one is handed over; those that could
    // not be started are tried again at the next step.
    launchDecodes(job);
    ErrPoints *holder = job.errPoints.holder();
    TiffData *frame = d->take();
    // The next step ends the job when nothing is left; a receiver in this
    // thread may queue another job meanwhile.
    emit loadNext();
    if (frame != nullptr) {
        frame->errPoints = holder;
        handOver(frame, d->index);
    }
    if (frame != nullptr || !d->forMemory)
        settled++;
}

TiffData *LoadTiff::readFrame(const QString &file, const ErrPoints *list, const ColorScale &scale,
                              TiffDataBudget *budget, int turn, bool *forMemory)
{
    // A file that can't be read still passes its turn on.
    TiffData *frame = OwnAllocation::make<TiffData>();
    if (frame == nullptr) {
        if (budget)
            budget->pass(turn);
        if (forMemory)
            *forMemory = true;
        qDebug() << "Out of memory reading" << file;
        return nullptr;
    }
    frame->colorScale = scale;
    if (frame->load(file, list, budget, turn))
        return frame;
    if (forMemory)
        *forMemory = frame->failedForMemory();
    delete frame;
    return nullptr;
}

int LoadTiff::filesRead(const LoadJob &job)
{
    int n = 0;
    for (int i = job.start; i >= 0 && i < job.files.size() - job.tail; i = nextIndex(job, i))
        n += !(job.skipLive && isLive(job.files.at(i)));
    return n;
}

void LoadTiff::handOver(TiffData *frame, int i)
{
    emittedBytes += frame->memoryBytes();
    emit loaded(frame, i);
}

void LoadTiff::loadTiffs(QStringList files, bool skipLive, int step, int start, int tail,
                         ErrPointsSnapshot errPoints, EX_CMD_ID cmd)
{
    LoadJob job;
    job.files = files;
    job.skipLive = skipLive;
    job.step = step < 1 ? 1 : step;
    job.start = start < 0 ? 0 : start;
    job.tail = tail < 0 ? 0 : tail;
    job.errPoints = errPoints;
    job.cmd = cmd;
    job.colorScale = colorScale;
    job.generation = generation;
    // Without a snapshot the job counts only the frames handed over from now on.
    job.heldBytes = stackMemoryKnown ? heldBytes : 0;
    job.receivedBytes = stackMemoryKnown ? receivedBytes : emittedBytes;
    stackMemoryKnown = false;
    if (job.start > files.size())
        qDebug() << "LoadTiff: start" << start << "lies past the" << files.size()
                 << "files; nothing to load";
    // A newer generation ends the jobs of older ones, the running one too.
    for (int i = queue.size() - 1; i >= 0; i--) {
        if (queue.at(i).generation < job.generation) {
            headBegun = headBegun && i != 0;
            queue.remove(i);
        }
    }
    bool queued = true;
    try {
        OwnAllocation own;
        queue.append(job);
    } catch (const std::bad_alloc &) {
        queued = false;
    }
    pending = queue.size();
    if (!queued) {
        qDebug() << "LoadTiff: not enough memory to queue a load of" << files.size() << "files";
        // Its files are left out for memory, every one.
        if (const int n = filesRead(job)) {
            emit jobStarted(job.generation);
            emit leftOut(n, n);
        }
        if (queue.isEmpty()) {
            // No job left to report the end of the queue: the next step
            // reports it, after the request has been acknowledged, or the
            // end of a job that arrives before it reports both.
            discardDecodes();
            owedFinish = true;
            owedCmd = cmd;
        }
    }
    const bool idle = !busy;
    busy = true;
    // A job that became the first is begun before any step works on it: the
    // step already on its way, if any, goes on with it.
    if (!queue.isEmpty() && !headBegun)
        beginJob();
    if (idle)
        emit loadNext();
}

void LoadTiff::beginJob()
{
    discardDecodes();
    // The frames handed over that the holder had not yet received count
    // beside the stacks.
    const LoadJob &job = queue.first();
    const qint64 held = job.heldBytes + qMax<qint64>(emittedBytes - job.receivedBytes, 0);
    // What is free now comes on top of the frames already allocated.
    const qint64 free = memoryLimit > 0 ? -1 : TiffDataLimits::freeMemory();
    qint64 limit = held + free;
    if (free < 0) {
        limit = memoryLimit > 0 ? memoryLimit : TiffDataLimits::machineMemory();
        if (limit <= 0)
            limit = std::numeric_limits<qint64>::max();
    }
    budget.reset();
    try {
        OwnAllocation own;
        budget = std::make_shared<TiffDataBudget>(
            limit, held, free >= 0 ? TiffDataLimits::WorkBytesPerPixel : 0);
    } catch (const std::bad_alloc &) {
        // The job's first step ends it.
    }
    index = queue.first().start;
    settled = 0;
    launchIndex = index < queue.first().files.size() ? index : -1;
    headBegun = true;
    emit jobStarted(queue.first().generation);
}

void LoadTiff::treatQues()
{
    if (queue.isEmpty()) {
        busy = false;
        if (owedFinish) {
            owedFinish = false;
            emit finishLoadFiles(owedCmd);
        }
        return;
    }
    if (!headBegun)
        beginJob();
    treatStep();
}

void LoadTiff::treatStep()
{
    if (!budget) {
        qDebug() << "LoadTiff: not enough memory, the rest of the load is left out";
        discardDecodes();
        finishJob();
        return;
    }
    if (decodeThreads > 1) {
        treatParallel();
        return;
    }
    const LoadJob &job = queue.first();
    const int n = job.files.size();
    // Copied before loaded() is emitted: a receiver in this thread may queue
    // another job and so move the queue.
    const int step = job.step;
    const int end = n - job.tail;
    if (index < n) {
        const QString file = job.files.at(index);
        if (job.skipLive && isLive(file)) {
            // skipped
        } else {
            TiffDataBudget *b = budget.get();
            bool forMemory = false;
            TiffData *frame = readFrame(file, job.errPoints.list(), job.colorScale, b,
                                        b->nextTurn(), &forMemory);
            if (frame != nullptr) {
                // The job's copy goes with the job; the frame refers to its holder's list.
                frame->errPoints = job.errPoints.holder();
                handOver(frame, index);
            }
            if (frame != nullptr || !forMemory)
                settled++;
        }
        // Past the end of the list the job is over; the index never wraps round.
        index = int(qMin<qint64>(qint64(index) + step, n));
        if (index < end) {
            emit loadNext();
            return;
        }
    }
    finishJob();
}

void LoadTiff::setColorScale(ColorScale scale) { colorScale = scale; }

void LoadTiff::setGeneration(quint64 g) { generation = g; }

void LoadTiff::setStackMemory(qint64 held, qint64 received)
{
    heldBytes = held;
    receivedBytes = received;
    stackMemoryKnown = true;
}

void LoadTiff::setMemoryLimit(qint64 bytes) { memoryLimit = qMax<qint64>(bytes, 0); }

void LoadTiff::finishJob()
{
    // Every file not settled was refused, failed for memory or was not read.
    const int files = filesRead(queue.first());
    if (settled < files)
        emit leftOut(files - settled, files);
    const EX_CMD_ID cmd = queue.first().cmd;
    queue.removeFirst();
    headBegun = false;
    pending = queue.size();
    if (queue.isEmpty()) {
        // One completion when the queue runs dry, also after a job that had
        // nothing to load.
        busy = false;
        owedFinish = false;
        emit finishLoadFiles(cmd);
    } else {
        beginJob();
        emit loadNext();
    }
}

// Both programs under data and address-space limits set in the child
// (setrlimit), as on a small or shared machine, and with one allocation
// made to fail. Each case has one outcome: too little to start ends with a
// line and exit status 1; a short batch runs; a small pair maps whole, the
// same map as without a limit; a stack cut short for memory is refused by
// the run, which saves nothing.
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

#include "support/childprogram.h"
#include "support/procstatus.h"
#include "support/edgestacks.h"
#include "support/testfiles.h"
#include "support/timing.h"

namespace {

const qint64 MB = 1 << 20;
const char *const Programs[] = {VANTOSCOPE_PROGRAM, VANTOSCOPE_CLASSIC_PROGRAM};

using Runs = std::vector<std::unique_ptr<ChildProgram>>;

void runAll(const Runs &runs)
{
    std::vector<ChildProgram *> all;
    for (const auto &r : runs)
        all.push_back(r.get());
    ChildProgram::runAll(all, 8, 90000 * SlowBuild);
}

ChildProgram *limited(Runs &runs, const char *program, const QString &dir, const QString &batch,
                      int resource, qint64 bytes)
{
    runs.emplace_back(new ChildProgram(program, dir, batch));
    if (bytes > 0)
        runs.back()->setLimit(resource, bytes);
    return runs.back().get();
}

// The lines of the one map saved in folder, its date left out.
QStringList savedMap(const TestFiles &files, const QString &folder)
{
    const QStringList found = QDir(files.path(folder)).entryList(QDir::Files);
    if (found.size() != 1)
        return {QString("%1 files in %2: %3").arg(found.size()).arg(folder, found.join(' '))};
    return QString(files.read(folder + "/" + found[0])).split('\n').filter(QRegExp("^(?!Record Date)"));
}

// Below what they need to start, judged before anything is made, both
// programs say so alone and end with exit status 1, every time; under the
// limits of a small job they run a short batch.
TEST(ProgramLimits, AShortBatchStartsOrSaysWhyNot)
{
    SKIP_IN_SANITIZER_BUILDS();
    TestFiles files;
    files.writeText("hi.bat", ":echo \"hi\"\nquit\n");
    Runs runs;
    const std::pair<int, qint64> tooLittle[] = {
        {RLIMIT_DATA, 16 * MB}, {RLIMIT_DATA, 20 * MB}, {RLIMIT_AS, 96 * MB}, {RLIMIT_AS, 384 * MB}};
    for (const char *program : Programs) {
        for (const auto &l : tooLittle) {
            for (int k = 0; k < 3; k++)
                limited(runs, program, files.dir(), "hi.bat", l.first, l.second);
        }
        limited(runs, program, files.dir(), "hi.bat", RLIMIT_DATA, 128 * MB);
        limited(runs, program, files.dir(), "hi.bat", RLIMIT_AS, 1024 * MB);
    }
    runAll(runs);
    for (size_t k = 0; k < runs.size(); k++) {
        const ChildProgram &r = *runs[k];
        const bool starts = k % 14 >= 12;
        EXPECT_TRUE(r.endedByItself() && r.status() == (starts ? 0 : 1)) << r.describe();
        if (starts) {
            EXPECT_TRUE(r.log().contains("echo hi\n")) << r.describe();
        } else {
            EXPECT_EQ(r.log().toStdString(), "Not enough memory to start the program\n");
        }
    }
}

// A 256 x 256 x 100 pair loads whole and gives the map of a run without a
// limit, under 2 GB of address space and under 384 MB of data.
TEST(ProgramLimits, ASmallPairMapsWholeUnderLimits)
{
    SKIP_IN_SANITIZER_BUILDS();
    TestFiles files;
    const int side = 256;
    ASSERT_TRUE(EdgeStacks::write(files.dir(), VANTOSCOPE_MAKEDEMO, 100, side));
    Runs runs;
    const std::pair<int, qint64> limits[] = {{RLIMIT_AS, 0}, {RLIMIT_AS, 2097152 * 1024LL},
                                             {RLIMIT_DATA, 393216 * 1024LL}};
    for (const char *program : Programs) {
        for (const auto &l : limits) {
            const QString k = QString::number(runs.size());
            files.writeText("run" + k + ".bat", EdgeStacks::lcfBatch(side, "out" + k + "/map.dat"));
            QDir(files.dir()).mkpath("out" + k);
            limited(runs, program, files.dir(), "run" + k + ".bat", l.first, l.second);
        }
    }
    runAll(runs);
    for (size_t k = 0; k < runs.size(); k++) {
        const ChildProgram &r = *runs[k];
        EXPECT_TRUE(r.endedByItself() && r.status() == 0 && r.log().contains("batch done"))
            << r.describe();
        EXPECT_FALSE(r.log().contains("left out")) << r.describe();
        const QStringList reference = savedMap(files, QString("out%1").arg(k - k % 3));
        ASSERT_GT(reference.size(), side * side) << reference.value(0).toStdString();
        const QStringList saved = savedMap(files, QString("out%1").arg(k));
        EXPECT_TRUE(saved == reference) << saved.value(0).toStdString() << "\n" << r.describe();
    }
}

// An I1 stack that can not fit beside the room a run over it needs under a
// data limit is cut short by each load, which says so once; cleared and
// loaded again it leaves out as many again. The run and the calibration refuse
// the stack with one line naming it and memory, and nothing is saved: the
// saves of their maps, which hold no data, give that line as the reason
// until the stack is cleared. So it is when the loads leave every frame out.
TEST(ProgramLimits, AStackCutShortIsNoStackToAnalyse)
{
    SKIP_IN_SANITIZER_BUILDS();
    TestFiles files;
    const int side = 512, frames = 300;   // 150 MB as 16-bit pixels
    ASSERT_TRUE(EdgeStacks::write(files.dir(), VANTOSCOPE_MAKEDEMO, frames, side, false));
    Runs runs;
    // Some frames left out, then all of them.
    const qint64 limits[] = {200 * MB, 100 * MB};
    for (const char *program : Programs) {
        for (const qint64 limit : limits) {
            const QString k = QString::number(runs.size());
            files.writeText("run" + k + ".bat",
                            EdgeStacks::lcfBatch(side, "out" + k + "/map.dat", false)
                                .replace("analyzer_exec_LCF\n", QString("clear_I1_files\n"
                                                                 "load_I1_files_of_pattern NEW i1/ *.tif\n")
                                                             .repeated(2)
                                                         + "analyzer_exec_LCF\n")
                                .replace(":echo", "calib_exec\ncalib_save_map out" + k + "/shift.emp\n"
                                                  "clear_I1_files\nsave_data out" + k + "/cleared.dat\n"
                                                  "calib_save_map out" + k + "/cleared.emp\n:echo"));
            QDir(files.dir()).mkpath("out" + k);
            limited(runs, program, files.dir(), "run" + k + ".bat", RLIMIT_DATA, limit);
        }
    }
    runAll(runs);
    for (size_t k = 0; k < runs.size(); k++) {
        const ChildProgram &r = *runs[k];
        SCOPED_TRACE(r.describe());
        EXPECT_TRUE(r.endedByItself() && r.status() == 0 && r.log().contains("batch done"));
        const QString log = QString::fromLocal8Bit(r.log());
        const QRegularExpression loadLine(
            QString("I1 stack: (\\d+) of %1 images were left out \\(memory\\)").arg(frames));
        QStringList leftOut;
        for (auto m = loadLine.globalMatch(log); m.hasNext();)
            leftOut << m.next().captured(1);
        // Each load's room is measured as it begins: a frame's worth may
        // differ with the threads starting then, no more.
        ASSERT_EQ(leftOut.size(), 3);
        EXPECT_GT(leftOut[0].toInt(), 0);
        EXPECT_LE(leftOut[1].toInt(), leftOut[0].toInt() + 1);
        EXPECT_EQ(leftOut[2], leftOut[1]);
        // Under the lower limit every frame.
        EXPECT_EQ(leftOut[2].toInt() == frames, k % 2 == 1) << leftOut[2].toStdString();
        const QString incomplete = QString("The I1 stack is incomplete: %1 of %2 images were left out (memory)")
                                       .arg(leftOut[2])
                                       .arg(frames);
        // Debug lines, quoted.
        EXPECT_EQ(log.count("\"2da: " + incomplete + "; nothing is analysed\""), 1);
        EXPECT_EQ(log.count("\"Calibration: " + incomplete + "; nothing is calibrated\""), 1);
        EXPECT_EQ(log.count("saveData: nothing is saved: " + incomplete + "\n"), 1);
        EXPECT_EQ(log.count("saveEMap: nothing is saved: " + incomplete + "\n"), 1);
        // Once the stack is cleared the saves say why as of no run made.
        EXPECT_EQ(log.count("saveData: nothing is saved: The map has no data yet: run its analysis.\n"), 1);
        EXPECT_EQ(log.count("saveEMap: nothing is saved: No energy-shift map: calibrate or load one.\n"), 1);
        EXPECT_FALSE(log.contains("No I1 image is loaded"));
        EXPECT_TRUE(QDir(files.path(QString("out%1").arg(k))).entryList(QDir::Files).isEmpty());
    }
}

#ifdef FAILALLOC_LIBRARY

// A preloaded library fails the N-th allocation of one thread, N stepping
// through what a small load, an LCF map over the image and its save allocate
// in the pool threads and the worker threads, and what the program's own
// code allocates in the GUI thread (Qt's text layout there does not check
// its allocations). Every run ends by itself: with exit status 0 and the map
// of a run in which nothing failed, or no map and a line saying memory ran
// short; or with exit status 1, the line saying the program ends for memory
// and no other file.
class AllocationFailure : public ::testing::Test
{
protected:
    static constexpr int Side = 64, Frames = 20, Cases = 14;

    // Per thread name, the most allocations one thread of it made.
    static QMap<QString, long> counts(const QString &name)
    {
        QMap<QString, long> most;
        for (const QString &line : QString(files->read(name)).split('\n')) {
            const int blank = line.indexOf(' ');
            if (blank > 0)
                most[line.mid(blank + 1)] = qMax(most.value(line.mid(blank + 1)), line.left(blank).toLong());
        }
        return most;
    }

    static ChildProgram *run(Runs &runs, int p, const QString &name, const QString &batch = QString())
    {
        QDir(files->dir()).mkpath(name);
        files->writeText(name + ".bat", batch.isEmpty() ? EdgeStacks::lcfBatch(Side, name + "/map.dat") : batch);
        runs.emplace_back(new ChildProgram(Programs[p], files->dir(), name + ".bat"));
        runs.back()->setEnv("LD_PRELOAD", FAILALLOC_LIBRARY);
        return runs.back().get();
    }

    // Each program's run in which nothing failed gives its map and the counts
    // of every thread; the program's own allocations in the GUI thread are
    // counted over the batch and over a batch that only quits.
    static void SetUpTestSuite()
    {
        files = new TestFiles;
        // An exposure time in each frame: libtiff keeps its tag in a list.
        if (!EdgeStacks::write(files->dir(), VANTOSCOPE_MAKEDEMO, Frames, Side, true, 0.1))
            return;
        Runs runs;
        for (int p = 0; p < 2; p++) {
            for (const char *kind : {"ref", "own", "quit"}) {
                const QString name = kind + QString::number(p);
                ChildProgram *r = run(runs, p, name, name.startsWith("quit") ? "quit\n" : QString());
                r->setEnv("FAILALLOC_COUNTS", files->path(name + ".counts"));
                r->setEnv("FAILALLOC_OWN", name.startsWith("ref") ? "0" : "1");
            }
        }
        runAll(runs);
        for (int p = 0; p < 2; p++) {
            map[p] = savedMap(*files, QString("ref%1").arg(p));
            const QString gui = QFileInfo(Programs[p]).fileName().left(15);
            most[p] = counts(QString("ref%1.counts").arg(p));
            most[p]["gui"] = counts(QString("own%1.counts").arg(p)).value(gui);
            guiAtStart[p] = counts(QString("quit%1.counts").arg(p)).value(gui);
        }
    }

    static void TearDownTestSuite() { delete files; }

    static QString guiThread(int p) { return QFileInfo(Programs[p]).fileName().left(15); }

    // Cases values of N for a thread of that name (empty: the GUI thread's
    // own allocations from its first batch command on), in each program.
    void failEach(const QString &thread)
    {
        Runs runs;
        for (int p = 0; p < 2; p++) {
            ASSERT_GT(map[p].size(), Side * Side) << map[p].value(0).toStdString();
            const long from = thread.isEmpty() ? guiAtStart[p] : 0;
            const long to = most[p].value(thread.isEmpty() ? "gui" : thread);
            ASSERT_GT(to, from + Cases) << thread.toStdString();
            for (int k = 0; k < Cases; k++) {
                ChildProgram *r = run(runs, p, QString("run%1").arg(runs.size()));
                r->setEnv("FAILALLOC_THREAD", thread.isEmpty() ? guiThread(p) : thread);
                r->setEnv("FAILALLOC_NTH", QString::number(from + 1 + (to - from - 1) * k / (Cases - 1)));
                r->setEnv("FAILALLOC_OWN", thread.isEmpty() ? "1" : "0");
            }
        }
        check(runs, Cases);
    }

    // The allocations of one size in threads of that name (empty: the GUI
    // thread), every one counted: N from the first on, and, where fromLast,
    // N counted back from the last of a run in which none failed.
    void failSized(const QString &thread, int size, const std::vector<int> &ns, bool fromLast = false)
    {
        long last[2] = {0, 0};
        if (fromLast) {
            Runs counting;
            for (int p = 0; p < 2; p++) {
                ChildProgram *r = run(counting, p, QString("count%1_%2").arg(size).arg(p));
                r->setEnv("FAILALLOC_SIZE", QString::number(size));
                r->setEnv("FAILALLOC_COUNTS", files->path(QString("count%1_%2.counts").arg(size).arg(p)));
            }
            runAll(counting);
            for (int p = 0; p < 2; p++) {
                last[p] = counts(QString("count%1_%2.counts").arg(size).arg(p))
                              .value(thread.isEmpty() ? guiThread(p) : thread);
                ASSERT_GT(last[p], long(ns.size())) << size;
            }
        }
        Runs runs;
        for (int p = 0; p < 2; p++) {
            for (int n : ns) {
                ChildProgram *r = run(runs, p, QString("sized%1_%2").arg(size).arg(runs.size()));
                r->setEnv("FAILALLOC_THREAD", thread.isEmpty() ? guiThread(p) : thread);
                r->setEnv("FAILALLOC_SIZE", QString::number(size));
                r->setEnv("FAILALLOC_NTH", QString::number(fromLast ? last[p] + 1 - n : n));
            }
        }
        check(runs, int(ns.size()), QString("sized%1_").arg(size));
    }

    // Each run ended by itself with the whole map, or none and a line
    // saying why, or the line that the program ends for memory.
    void check(const Runs &runs, int perProgram, const QString &prefix = "run")
    {
        std::vector<ChildProgram *> all;
        for (const auto &r : runs)
            all.push_back(r.get());
        ChildProgram::runAll(all, 8, 20000 * SlowBuild);
        const QRegularExpression says("^(?!failalloc|_?TIFF\\w*:|QImage:|QThread).*memory",
                                      QRegularExpression::MultilineOption
                                          | QRegularExpression::CaseInsensitiveOption);
        for (size_t k = 0; k < runs.size(); k++) {
            const ChildProgram &r = *runs[k];
            SCOPED_TRACE(r.describe());
            ASSERT_TRUE(r.endedByItself());
            const QString log = QString::fromLocal8Bit(r.log());
            const QString folder = prefix + QString::number(k);
            const QStringList saved = QDir(files->path(folder)).entryList(QDir::Files);
            // Nothing but the whole map.
            EXPECT_TRUE(saved.isEmpty() || savedMap(*files, folder) == map[k / perProgram]);
            // The smallest N of a program is always reached.
            EXPECT_TRUE(k % perProgram != 0 || log.contains("failalloc: "));
            if (!log.contains("failalloc: ")) {
                EXPECT_TRUE(r.status() == 0 && !saved.isEmpty());
            } else if (r.status() == 0) {
                EXPECT_TRUE(!saved.isEmpty() || log.contains(says));
            } else {
                EXPECT_TRUE(r.status() == 1
                            && (log.contains("Not enough memory: the program ends")
                                || log.contains("Not enough memory to start the program")));
            }
        }
    }

    static TestFiles *files;
    static QStringList map[2];
    static QMap<QString, long> most[2];
    static long guiAtStart[2];
};

TestFiles *AllocationFailure::files = nullptr;
QStringList AllocationFailure::map[2];
QMap<QString, long> AllocationFailure::most[2];
long AllocationFailure::guiAtStart[2];

TEST_F(AllocationFailure, InAPoolThread)
{
    failEach("Thread (pooled)");
}

TEST_F(AllocationFailure, InAWorkerThread)
{
    failEach("QThread");
}

TEST_F(AllocationFailure, InTheGuiThreadsBatchCommands)
{
    failEach(QString());
}

// Allocations that earlier builds did not survive: the loader thread's
// queue of a load (which hung the batch), the threads of its pool (which
// unwound through Qt), libtiff's list of a frame's tag values and its
// fields of the EXIF directory (after which the frame was read on and the
// program crashed), the listing of a load pattern's folder (read as a
// folder without files, the map then made without I0). The listing's
// filters are matched without allocating: pcre2 has no part in it.
TEST_F(AllocationFailure, OfOneSize)
{
    failSized("QThread", 144, {1, 2, 3});
    failSized("QThread", 96, {2, 3, 4});
    failSized("QThread", 120, {1, 2, 3});
    failSized("Thread (pooled)", 24, {1, 2, 3});
    failSized("Thread (pooled)", 648, {1, 2});
    failSized(QString(), 32816, {1, 2}, true);
}

#endif

} // namespace

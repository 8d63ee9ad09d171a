// One allocation fails, in the programs run as a user runs them: a preloaded
// library fails the N-th allocation of one thread, N stepping through what a
// small load, an LCF map over the image and its save allocate in the pool
// threads and the worker threads, and what the program's own code allocates
// in the GUI thread's batch commands (Qt's text layout and drawing there do
// not check their allocations: they are left whole). Every run
// ends by itself within a bound: with exit status 0 and the map of a run in
// which nothing failed, or no map and a line saying memory ran short; or with
// exit status 1, the line saying the program ends for memory and no file
// half-written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

#include "support/childprogram.h"
#include "support/edgestacks.h"
#include "support/testfiles.h"
#include "support/timing.h"

namespace {

#ifdef FAILALLOC_LIBRARY

const int Side = 64, Frames = 20;
const int Cases = 14;   // values of N per thread and program

// A program's run in which nothing failed: its map, the highest count of
// allocations of a thread of each name, and the GUI thread's count of the
// program's own allocations, in all and up to the first batch command.
struct Reference
{
    QString program;
    QString mapName;
    QStringList map;
    QMap<QString, long> most;
    long guiOwn = 0;
    long guiAtStart = 0;
    QString gui;   // the GUI thread's name: the program's, cut to 15 characters
};

QStringList mapLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {"can not read " + file};
    return QString(f.readAll()).split('\n').filter(QRegExp("^(?!Record Date)"));
}

QMap<QString, long> readCounts(const QString &file)
{
    QMap<QString, long> most;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            const int blank = line.indexOf(' ');
            if (blank > 0) {
                const QString name = QString::fromLocal8Bit(line.mid(blank + 1));
                most[name] = qMax(most.value(name), line.left(blank).toLong());
            }
        }
    }
    return most;
}

class AllocationFailure : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        files = new TestFiles;
        if (!EdgeStacks::write(files->dir(), VANTOSCOPE_MAKEDEMO, Frames, Side))
            return;
        files->writeText("quit.bat", "quit\n");
        std::vector<std::unique_ptr<ChildProgram>> runs;
        const char *programs[] = {VANTOSCOPE_PROGRAM, VANTOSCOPE_CLASSIC_PROGRAM};
        for (int p = 0; p < 2; p++) {
            refs[p].program = programs[p];
            refs[p].gui = QFileInfo(programs[p]).fileName().left(15);
            batchFor(QString("ref%1").arg(p));
            batchFor(QString("own%1").arg(p));
            runs.emplace_back(new ChildProgram(programs[p], files->dir(), QString("ref%1.bat").arg(p)));
            runs.back()->setEnv("FAILALLOC_COUNTS", files->path(QString("ref%1.counts").arg(p)));
            runs.emplace_back(new ChildProgram(programs[p], files->dir(), QString("own%1.bat").arg(p)));
            runs.back()->setEnv("FAILALLOC_COUNTS", files->path(QString("own%1.counts").arg(p)));
            runs.back()->setEnv("FAILALLOC_OWN", "1");
            runs.emplace_back(new ChildProgram(programs[p], files->dir(), "quit.bat"));
            runs.back()->setEnv("FAILALLOC_COUNTS", files->path(QString("quit%1.counts").arg(p)));
            runs.back()->setEnv("FAILALLOC_OWN", "1");
        }
        std::vector<ChildProgram *> all;
        for (auto &r : runs) {
            r->setEnv("LD_PRELOAD", FAILALLOC_LIBRARY);
            all.push_back(r.get());
        }
        ChildProgram::runAll(all, 8, 60000);
        for (int p = 0; p < 2; p++) {
            Reference &ref = refs[p];
            const QString out = files->path(QString("ref%1").arg(p));
            const QStringList saved = QDir(out).entryList(QDir::Files);
            if (!runs[3 * p]->endedByItself() || runs[3 * p]->status() != 0 || saved.size() != 1) {
                setUpFailure += runs[3 * p]->describe();
                continue;
            }
            ref.mapName = saved[0];
            ref.map = mapLines(out + "/" + saved[0]);
            ref.most = readCounts(files->path(QString("ref%1.counts").arg(p)));
            ref.guiOwn = readCounts(files->path(QString("own%1.counts").arg(p))).value(ref.gui);
            ref.guiAtStart = readCounts(files->path(QString("quit%1.counts").arg(p))).value(ref.gui);
        }
    }

    static void TearDownTestSuite()
    {
        delete files;
        files = nullptr;
    }

    // The batch name.bat, saving its map into the folder name.
    static void batchFor(const QString &name)
    {
        QDir(files->dir()).mkpath(name);
        files->writeText(name + ".bat", EdgeStacks::lcfBatch(Side, name + "/map.dat"));
    }

    // Each program once for Cases values of N up to the most allocations a
    // thread named thread made in its reference run, the N-th allocation of
    // such a thread failing; every run checked. The GUI thread (thread
    // empty): the program's own allocations, from its first batch command
    // on, a third of the cases in the last tenth of the batch, where the map
    // is saved.
    void failEach(const QString &thread)
    {
        ASSERT_EQ(setUpFailure, "");
        std::vector<std::unique_ptr<ChildProgram>> runs;
        std::vector<int> refOf;
        for (int p = 0; p < 2; p++) {
            const Reference &ref = refs[p];
            const QString name = thread.isEmpty() ? ref.gui : thread;
            const long to = thread.isEmpty() ? ref.guiOwn : ref.most.value(name);
            std::vector<std::pair<long, long>> spans = {{0, to}};
            if (thread.isEmpty())
                spans = {{ref.guiAtStart, to}, {to - (to - ref.guiAtStart) / 10, to}};
            std::vector<long> ns;
            for (size_t s = 0; s < spans.size(); s++) {
                const long from = spans[s].first, end = spans[s].second;
                const int cases = spans.size() == 1 ? Cases : s == 0 ? Cases - Cases / 3 : Cases / 3;
                ASSERT_GT(end, from + cases) << name.toStdString();
                for (int k = 0; k < cases; k++)
                    ns.push_back(from + 1 + (end - from - 1) * k / (cases - 1));
            }
            for (long n : ns) {
                const QString run = QString("run%1").arg(runs.size());
                batchFor(run);
                runs.emplace_back(new ChildProgram(ref.program, files->dir(), run + ".bat"));
                runs.back()->setEnv("LD_PRELOAD", FAILALLOC_LIBRARY);
                runs.back()->setEnv("FAILALLOC_THREAD", name);
                runs.back()->setEnv("FAILALLOC_NTH", QString::number(n));
                if (thread.isEmpty())
                    runs.back()->setEnv("FAILALLOC_OWN", "1");
                refOf.push_back(p);
            }
        }
        std::vector<ChildProgram *> all;
        for (auto &r : runs)
            all.push_back(r.get());
        ChildProgram::runAll(all, 8, 20000 * SlowBuild);
        for (size_t k = 0; k < runs.size(); k++) {
            // The smallest N of a program is always reached.
            if (k % Cases == 0) {
                EXPECT_TRUE(runs[k]->log().contains("failalloc: ")) << runs[k]->describe();
            }
            check(*runs[k], QString("run%1").arg(k), refs[refOf[k]]);
        }
    }

    static void check(const ChildProgram &run, const QString &out, const Reference &ref)
    {
        SCOPED_TRACE(run.describe());
        ASSERT_TRUE(run.endedByItself());
        const QStringList saved = QDir(files->path(out)).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // Nothing but the whole map.
        EXPECT_TRUE(saved.isEmpty() || (saved == QStringList{ref.mapName}
                                        && mapLines(files->path(out + "/" + ref.mapName)) == ref.map))
            << saved.join(' ').toStdString();
        const QString log = QString::fromLocal8Bit(run.log());
        if (!log.contains("failalloc: ")) {
            EXPECT_EQ(run.status(), 0);
            EXPECT_FALSE(saved.isEmpty());
        } else if (run.status() == 0) {
            // The program's own line saying memory ran short, where nothing was saved.
            const QRegularExpression own("^(?!failalloc|_?TIFF\\w*:|QImage:|QThread).*memory",
                                         QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
            EXPECT_TRUE(!saved.isEmpty() || log.contains(own));
        } else {
            EXPECT_EQ(run.status(), 1);
            EXPECT_TRUE(log.contains("Not enough memory: the program ends")
                        || log.contains("Not enough memory to start the program"));
        }
    }

    static TestFiles *files;
    static Reference refs[2];
    static std::string setUpFailure;
};

TestFiles *AllocationFailure::files = nullptr;
Reference AllocationFailure::refs[2];
std::string AllocationFailure::setUpFailure;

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

#else

TEST(AllocationFailure, NeedsTheLibraryPreloaded)
{
    GTEST_SKIP() << "no allocation-failure library in the sanitizer builds: their allocator takes malloc's place";
}

#endif

} // namespace

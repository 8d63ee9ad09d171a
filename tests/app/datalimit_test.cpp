// Both programs under data and address-space limits set in the child
// (setrlimit), as on a small or shared machine. Each case has one outcome:
// too little to start ends with a line and exit status 1; a short batch runs;
// a small pair maps whole, the same map as without a limit; a stack cut
// short for memory is refused by the run, which saves nothing.
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

#include "support/childprogram.h"
#include "support/datalimit.h"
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
// programs say so alone and end with exit status 1, every time.
TEST(ProgramLimits, TooLittleToStartEndsWithALine)
{
    SKIP_IN_SANITIZER_BUILDS();
    TestFiles files;
    files.writeText("hi.bat", ":echo \"hi\"\nquit\n");
    Runs runs;
    const std::pair<int, qint64> limits[] = {
        {RLIMIT_DATA, 16 * MB}, {RLIMIT_DATA, 20 * MB}, {RLIMIT_AS, 96 * MB}, {RLIMIT_AS, 384 * MB}};
    for (const char *program : Programs) {
        for (const auto &l : limits) {
            for (int k = 0; k < 3; k++)
                limited(runs, program, files.dir(), "hi.bat", l.first, l.second);
        }
    }
    runAll(runs);
    for (const auto &r : runs) {
        EXPECT_TRUE(r->endedByItself() && r->status() == 1) << r->describe();
        EXPECT_EQ(r->log().toStdString(), "Not enough memory to start the program\n");
    }
}

TEST(ProgramLimits, AShortBatchRunsUnderSmallLimits)
{
    SKIP_IN_SANITIZER_BUILDS();
    TestFiles files;
    files.writeText("hi.bat", ":echo \"hi\"\nquit\n");
    Runs runs;
    for (const char *program : Programs) {
        limited(runs, program, files.dir(), "hi.bat", RLIMIT_DATA, 131072 * 1024LL);
        limited(runs, program, files.dir(), "hi.bat", RLIMIT_AS, 1048576 * 1024LL);
    }
    runAll(runs);
    for (const auto &r : runs) {
        EXPECT_TRUE(r->endedByItself() && r->status() == 0) << r->describe();
        EXPECT_TRUE(r->log().contains("echo hi\n")) << r->describe();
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
// data limit is cut short by the load, which says so once; the run refuses the stack with one line naming it and memory, and
// nothing is saved.
TEST(ProgramLimits, AStackCutShortIsNoStackToAnalyse)
{
    SKIP_IN_SANITIZER_BUILDS();
    TestFiles files;
    const int side = 512, frames = 300;   // 150 MB as 16-bit pixels
    ASSERT_TRUE(EdgeStacks::write(files.dir(), VANTOSCOPE_MAKEDEMO, frames, side, false));
    Runs runs;
    for (const char *program : Programs) {
        const QString k = QString::number(runs.size());
        files.writeText("run" + k + ".bat", EdgeStacks::lcfBatch(side, "out" + k + "/map.dat", false));
        QDir(files.dir()).mkpath("out" + k);
        limited(runs, program, files.dir(), "run" + k + ".bat", RLIMIT_DATA, 200 * MB);
    }
    runAll(runs);
    for (size_t k = 0; k < runs.size(); k++) {
        const ChildProgram &r = *runs[k];
        SCOPED_TRACE(r.describe());
        EXPECT_TRUE(r.endedByItself() && r.status() == 0 && r.log().contains("batch done"));
        const QString log = QString::fromLocal8Bit(r.log());
        const QRegularExpression loadLine(
            QString("I1 stack: (\\d+) of %1 images were left out \\(memory\\)").arg(frames));
        const QRegularExpressionMatch load = loadLine.match(log);
        ASSERT_TRUE(load.hasMatch());
        EXPECT_EQ(log.count(loadLine), 1);
        EXPECT_GT(load.captured(1).toInt(), 0);
        EXPECT_TRUE(log.contains(QString("The I1 stack is incomplete: %1 of %2 images were left out (memory)")
                                     .arg(load.captured(1))
                                     .arg(frames)));
        EXPECT_TRUE(QDir(files.path(QString("out%1").arg(k))).entryList(QDir::Files).isEmpty());
    }
}

} // namespace

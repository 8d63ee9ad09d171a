// Both programs in a memory control group of their own, which the child
// joins before it starts, as a job on a cluster node runs: the group's limit
// is read from its files like any other limit of the process.
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

#include "support/childprogram.h"
#include "support/edgestacks.h"
#include "support/memorygroup.h"
#include "support/procstatus.h"
#include "support/testfiles.h"
#include "support/timing.h"

namespace {

const qint64 MB = 1 << 20;

// An I1 stack of 240 MB (512 x 512 x 480, 16-bit): under a group of 200 MB
// each program's load leaves images out and says so, the run over it is
// refused and saves nothing, and the frames refused name the group's room as
// what the process may take; under 2 GB the map is the one without a group.
TEST(ProgramGroupLimits, AStackOverTheGroupsLimitIsCutShortARoomyGroupChangesNothing)
{
    SKIP_IN_SANITIZER_BUILDS();
    const int side = 512, frames = 480;
    const qint64 limits[] = {0, 2048 * MB, 200 * MB};
    TestFiles files;
    std::vector<std::unique_ptr<MemoryGroup>> groups;
    std::vector<std::unique_ptr<ChildProgram>> runs;
    for (const char *program : {VANTOSCOPE_PROGRAM, VANTOSCOPE_CLASSIC_PROGRAM}) {
        for (qint64 limit : limits) {
            const QString k = QString::number(runs.size());
            files.writeText("run" + k + ".bat", EdgeStacks::lcfBatch(side, "map" + k + ".dat", false));
            runs.emplace_back(new ChildProgram(program, files.dir(), "run" + k + ".bat"));
            if (limit == 0)
                continue;
            groups.emplace_back(new MemoryGroup(MemoryGroup::own(), limit));
            if (!groups.back()->made())
                GTEST_SKIP() << groups.back()->reason().toStdString();
            runs.back()->setGroup(groups.back()->folder());
        }
    }
    ASSERT_TRUE(EdgeStacks::write(files.dir(), VANTOSCOPE_MAKEDEMO, frames, side, false));
    std::vector<ChildProgram *> all;
    for (const auto &r : runs)
        all.push_back(r.get());
    ChildProgram::runAll(all, 6, 90000 * SlowBuild);
    const QRegularExpression loadLine(QString("I1 stack: (\\d+) of %1 images were left out \\(memory\\)").arg(frames));
    const QRegularExpression mayTake("what the process may take, ([\\d.]+) MB");
    for (size_t k = 0; k < runs.size(); k++) {
        const ChildProgram &r = *runs[k];
        SCOPED_TRACE(r.describe());
        EXPECT_TRUE(r.endedByItself() && r.status() == 0 && r.log().contains("batch done"));
        const QString log = QString::fromLocal8Bit(r.log());
        const QStringList saved = files.savedMap(QString("map%1").arg(k));
        if (k % 3 < 2) {
            EXPECT_FALSE(log.contains("left out"));
            ASSERT_GT(saved.size(), side * side);
            EXPECT_TRUE(saved == files.savedMap(QString("map%1").arg(k - k % 3)));
            continue;
        }
        const QRegularExpressionMatch load = loadLine.match(log);
        ASSERT_TRUE(load.hasMatch());
        EXPECT_GT(load.captured(1).toInt(), 0);
        EXPECT_TRUE(log.contains(QString("The I1 stack is incomplete: %1 of %2 images were left out (memory)")
                                     .arg(load.captured(1))
                                     .arg(frames)));
        EXPECT_TRUE(saved.value(0).startsWith("0 files"));
        const QRegularExpressionMatch refused = mayTake.match(log);
        ASSERT_TRUE(refused.hasMatch());
        EXPECT_LT(refused.captured(1).toDouble(), 200);
    }
}

} // namespace

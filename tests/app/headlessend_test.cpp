// Headless "-x" runs whose loops echo without a command, small texts a million
// times or large ones for ever, are given up by the interpreter; the program
// then ends with exit status 1 within seconds, however much was echoed, and
// its memory stays bounded meanwhile. Where no display can be opened a "-x"
// run goes on headless; without "-x" the program ends at once.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

#include "support/childprogram.h"
#include "support/edgestacks.h"
#include "support/testfiles.h"
#include "support/timing.h"

namespace {

// Both programs, offscreen with "-x", then with and without "-x" where no
// display is named (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) and where
// DISPLAY names no X server: a "-x" batch without quit saves the offscreen
// run's map and ends with exit status 0, in Qt's own event loop although
// QT_NO_GLIB is set empty (the loader's bindings show which loop ran); without
// "-x" one line says why and the program ends with exit status 1.
TEST(HeadlessEnd, ABatchRunsWhereNoDisplayOpens)
{
    TestFiles files;
    ASSERT_TRUE(EdgeStacks::write(files.dir(), VANTOSCOPE_MAKEDEMO, 40, 12));
    int unused = 57;
    while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(unused)))
        unused++;
    const QString displays[] = {"offscreen", "", "", QString(":%1").arg(unused), QString(":%1").arg(unused)};
    std::vector<std::unique_ptr<ChildProgram>> runs;
    std::vector<ChildProgram *> all;
    for (int k = 0; k < 10; k++) {
        const QString n = QString::number(k);
        files.writeText("run" + n + ".bat", EdgeStacks::lcfBatch(12, "map" + n + "_.dat").remove("quit\n"));
        runs.emplace_back(new ChildProgram(k < 5 ? VANTOSCOPE_PROGRAM : VANTOSCOPE_CLASSIC_PROGRAM,
                                           files.dir(), "run" + n + ".bat"));
        ChildProgram *r = all.emplace_back(runs.back().get());
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_BIND_NOW"})
            r->unsetEnv(name);
        for (const auto &[name, value] : {std::pair{"QT_NO_GLIB", ""}, {"LD_DEBUG", "bindings"}})
            r->setEnv(name, value);
        r->setEnv("LD_DEBUG_OUTPUT", files.path("ld" + n));
        if (!displays[k % 5].isEmpty())
            r->setEnv(displays[k % 5] == "offscreen" ? "QT_QPA_PLATFORM" : "DISPLAY", displays[k % 5]);
        if (k % 5 == 2 || k % 5 == 4)
            r->withoutRun();
    }
    ChildProgram::runAll(all, 4, 60000 * SlowBuild);
    for (int k = 0; k < 10; k++) {
        const ChildProgram &r = *runs[k];
        SCOPED_TRACE(r.describe());
        const bool exec = k % 5 != 2 && k % 5 != 4;
        EXPECT_TRUE(r.endedByItself() && r.status() == (exec ? 0 : 1));
        if (!exec) {
            EXPECT_EQ(r.log().toStdString(),
                      "No display: the program needs a display, or -x to run its batch without one\n");
            continue;
        }
        const QStringList reference = files.savedMap(QString("map%1_").arg(k - k % 5));
        EXPECT_GT(reference.size(), 144);
        EXPECT_TRUE(r.log().contains("batch done") && files.savedMap("map" + QString::number(k) + "_") == reference);
        const QString ld = QDir(files.dir()).entryList({QString("ld%1.*").arg(k)}).value(0);
        EXPECT_TRUE(files.read(ld).contains("QEventDispatcherUNIX13processEvents"));
        EXPECT_FALSE(files.read(ld).contains("QEventDispatcherGlib13processEvents"));
    }
}

TEST(HeadlessEnd, EndlessEchoLoopsEndTheProgramInTimeWithBoundedMemory)
{
    TestFiles files;
    const QString loop = ":for i ##N## 1 2000000000\n:echo %1\n:next i\nquit\n";
    files.writeText("passes.bat", loop.arg("\"pass ##N##\""));
    files.writeText("echo100k.bat", ":let v " + QString(100000, 'k') + "\n" + loop.arg("$v$"));
    files.writeText("echo1m.bat", ":let v " + QString(1000000, 'm') + "\n" + loop.arg("$v$"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Settings of their own, not behind a shared lock; AddressSanitizer holds
    // back few freed blocks.
    env.insert("XDG_CONFIG_HOME", files.dir());
    env.insert("ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=16");

    std::vector<std::unique_ptr<QProcess>> runs;  // side by side, the last 32 kB of output kept
    QVector<QByteArray> out(3);
    for (const QString &bat : {"passes.bat", "echo100k.bat", "echo1m.bat"}) {
        QProcess *p = runs.emplace_back(new QProcess).get();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(files.dir());
        p->setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(p, &QProcess::readyRead, p, [p, &tail = out[int(runs.size()) - 1]] {
            tail = (tail + p->readAll()).right(1 << 15);
        });
        p->start(VANTOSCOPE_PROGRAM, {"-c", "/dev/null", "-e", "-b", bat, "-x"});
    }
    QTest::qWaitFor([&] {
        return std::all_of(runs.begin(), runs.end(),
                           [](auto &p) { return p->state() == QProcess::NotRunning; });
    }, 30000 * SlowBuild);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(runs[i]->state(), QProcess::NotRunning) << i;
        runs[i]->kill();  // what still runs is killed
        runs[i]->waitForFinished();
        EXPECT_EQ(runs[i]->exitCode(), 1) << i;
        EXPECT_TRUE(out[i].contains("Batch stopped: loop i ran")) << out[i].right(500).data();
    }
    // The echo of a large text is cut in the debug output too.
    EXPECT_TRUE(out[2].contains("mmmm [900005 more characters of this text are not shown]\n"));
#if !defined(__SANITIZE_THREAD__)
    struct rusage ru;  // the largest child waited for
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &ru), 0);
    EXPECT_LT(ru.ru_maxrss, 400 * 1024) << "peak resident memory in kB";
#endif
}

}  // namespace

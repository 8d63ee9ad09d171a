// Headless "-x" runs whose loops echo without a command, small texts a million
// times or large ones for ever, are given up by the interpreter; the program
// then ends with exit status 1 within seconds, however much was echoed, and
// its memory stays bounded meanwhile. Where no display can be opened a "-x"
// run goes on headless; without "-x" the program ends at once, and so does a
// start that gives "-x" a file.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/childprogram.h"
#include "support/edgestacks.h"
#include "support/testfiles.h"
#include "support/timing.h"

namespace {

// Both programs, offscreen with "-x", then with and without "-x" where no
// display opens: none named (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM),
// DISPLAY naming no X server, a WAYLAND_DISPLAY whose socket is not there (also
// where Qt would try Wayland first), and DISPLAY naming a server that accepts
// and never answers. A "-x" batch without quit saves the offscreen run's map
// and ends with exit status 0, in Qt's own event loop although QT_NO_GLIB is
// set empty (the loader's bindings show which loop ran); without "-x" one line
// says why and the program ends with exit status 1, within seconds also where
// the server is silent. "--platform offscreen" starts without "-x" (the
// configuration file's quit ends it). A file given to "-x" is not run, nor is
// batchFile.bat: one line names it and the program ends with exit status 1.
TEST(HeadlessEnd, ABatchRunsWhereNoDisplayOpens)
{
    TestFiles files;
    ASSERT_TRUE(EdgeStacks::write(files.dir(), VANTOSCOPE_MAKEDEMO, 40, 12));
    int unused = 57;
    while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(unused)))
        unused++;
    const QString noServer = "DISPLAY=:" + QString::number(unused);
    // Connections to it complete and are never answered.
    const std::unique_ptr<int, void (*)(int *)> silent(new int(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
                                                      [](int *s) { close(*s); delete s; });
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 6100;
    for (; port < 6200; port++) {
        address.sin_port = htons(quint16(port));
        if (bind(*silent, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            break;
    }
    ASSERT_TRUE(port < 6200 && listen(*silent, 16) == 0);
    const QString silentServer = QString("DISPLAY=127.0.0.1:%1").arg(port - 6000);
    files.writeText("quit.cfg", "batch :echo \"from config\"\nbatch quit\n");
    files.writeText("batchFile.bat", EdgeStacks::lcfBatch(12, "default_.dat"));
    files.writeText("job.bat", EdgeStacks::lcfBatch(12, "job_.dat"));
    const QString wayland = "WAYLAND_DISPLAY=wayland-0";

    enum How { Runs, NoDisplay, StartsWithoutRun, RunsNothing };
    const std::vector<std::pair<QStringList, How>> cases = {
        {{"QT_QPA_PLATFORM=offscreen"}, Runs},
        {{}, Runs},
        {{}, NoDisplay},
        {{noServer}, Runs},
        {{noServer}, NoDisplay},
        {{wayland}, Runs},
        {{wayland, "XDG_SESSION_TYPE=wayland", noServer}, NoDisplay},
        {{silentServer}, Runs},
        {{silentServer}, NoDisplay},
        {{}, StartsWithoutRun},
        {{"QT_QPA_PLATFORM=offscreen"}, RunsNothing},
        {{wayland}, RunsNothing},
    };
    const int n = int(cases.size());
    std::vector<std::unique_ptr<ChildProgram>> runs;
    std::vector<ChildProgram *> all;
    for (int k = 0; k < 2 * n; k++) {
        const QString name = QString::number(k);
        const How how = cases[k % n].second;
        files.writeText("run" + name + ".bat", EdgeStacks::lcfBatch(12, "map" + name + "_.dat").remove("quit\n"));
        runs.emplace_back(new ChildProgram(k < n ? VANTOSCOPE_PROGRAM : VANTOSCOPE_CLASSIC_PROGRAM,
                                           files.dir(), "run" + name + ".bat"));
        ChildProgram *r = all.emplace_back(runs.back().get());
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                     "XDG_SESSION_TYPE", "LD_BIND_NOW"})
            r->unsetEnv(variable);
        for (const auto &[variable, value] : {std::pair{"QT_NO_GLIB", ""}, {"LD_DEBUG", "bindings"}})
            r->setEnv(variable, value);
        r->setEnv("LD_DEBUG_OUTPUT", files.path("ld" + name));
        r->setEnv("XDG_RUNTIME_DIR", files.dir());
        for (const QString &setting : cases[k % n].first)
            r->setEnv(setting.section('=', 0, 0), setting.section('=', 1));
        if (how == NoDisplay)
            r->withoutRun();
        if (how == StartsWithoutRun)
            r->replaceArguments({"-config", files.path("quit.cfg"), "-e", "-d", files.dir(), "-b",
                                 "run" + name + ".bat", "--platform", "offscreen"});
        if (how == RunsNothing)
            r->replaceArguments({"-c", "/dev/null", "-e", "-d", files.dir(), "-x", "job.bat"});
    }
    ChildProgram::runAll(all, 4, 60000 * SlowBuild);
    for (int k = 0; k < 2 * n; k++) {
        const ChildProgram &r = *runs[k];
        SCOPED_TRACE(r.describe());
        const How how = cases[k % n].second;
        EXPECT_TRUE(r.endedByItself() && r.status() == (how == Runs || how == StartsWithoutRun ? 0 : 1));
        const QString map = "map" + QString::number(k) + "_";
        if (how == NoDisplay) {
            EXPECT_EQ(r.log().toStdString(),
                      "No display: the program needs a display, or -x to run its batch without one\n");
        } else if (how == StartsWithoutRun) {
            EXPECT_TRUE(r.log().contains("echo from config"));
            EXPECT_FALSE(QFileInfo::exists(files.path(map + ".dat")));
        } else if (how == RunsNothing) {
            EXPECT_TRUE(r.log().contains("-x takes no file: job.bat is not run (\"-b job.bat -x\" runs it)\n"));
        } else {
            const QStringList reference = files.savedMap(QString("map%1_").arg(k - k % n));
            EXPECT_GT(reference.size(), 144);
            EXPECT_TRUE(r.log().contains("batch done") && files.savedMap(map) == reference);
            QByteArray ld;
            for (const QString &f : QDir(files.dir()).entryList({QString("ld%1.*").arg(k)}))
                ld += files.read(f);
            EXPECT_TRUE(ld.contains("QEventDispatcherUNIX13processEvents"));
            EXPECT_FALSE(ld.contains("QEventDispatcherGlib13processEvents"));
        }
    }
    EXPECT_EQ(QDir(files.dir()).entryList({"default_*", "job_*"}), QStringList());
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

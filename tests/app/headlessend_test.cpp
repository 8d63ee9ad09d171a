// Headless "-x" runs whose loops echo without a command, small texts a million
// times or large ones for ever, are given up by the interpreter; the program
// then ends with exit status 1 within seconds, however much was echoed, and
// its memory stays bounded meanwhile. Where Qt opens no display a "-x" run
// goes on headless; without "-x" the program ends with Qt's reason, and so
// does a start that gives "-x" a file or "-b" none.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/childprogram.h"
#include "support/edgestacks.h"
#include "support/testfiles.h"
#include "support/testdisplays.h"
#include "support/timing.h"

namespace {

const char *const NoDisplayLine = "No display: the program needs a display, or -x to run its batch without one (";

// How a start ends: a "-x" batch run (headless, or on the display where it
// opens), "No display" and exit status 1 without "-x", a start without "-x"
// that the configuration file's quit ends, or nothing run and exit status 1.
enum How { Runs, NoDisplay, StartsWithoutRun, RunsNothing };
struct Start
{
    QStringList env;
    How how;
    QStringList args = {};   // after the usual ones; RunsNothing: all of them
    QString says = {};       // a text of the log
    bool asNobody = false;   // as user nobody, with one process at most
    QString never = {};      // a text the log must not hold
};

// Runs each start in both programs, four at a time. The first start runs
// offscreen: the map of every run is its map. The batches quit where a screen
// keeps the program open.
void runStarts(TestFiles &files, const std::vector<Start> &starts, bool quits)
{
    ASSERT_TRUE(EdgeStacks::write(files.dir(), VANTOSCOPE_MAKEDEMO, 40, 12));
    files.writeText("quit.cfg", "batch :echo \"from config\"\nbatch quit\n");
    files.writeText("batchFile.bat", EdgeStacks::lcfBatch(12, "default_.dat"));
    files.writeText("job.bat", EdgeStacks::lcfBatch(12, "job_.dat"));
    const int n = int(starts.size());
    std::vector<std::unique_ptr<ChildProgram>> runs;
    std::vector<ChildProgram *> all;
    for (int k = 0; k < 2 * n; k++) {
        const QString name = QString::number(k);
        const Start &start = starts[k % n];
        QString batch = EdgeStacks::lcfBatch(12, "map" + name + "_.dat");
        files.writeText("run" + name + ".bat", quits ? batch : batch.remove("quit\n"));
        runs.emplace_back(new ChildProgram(k < n ? VANTOSCOPE_PROGRAM : VANTOSCOPE_CLASSIC_PROGRAM,
                                           files.dir(), "run" + name + ".bat"));
        ChildProgram *r = all.emplace_back(runs.back().get());
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                     "QT_QPA_PLATFORMTHEME", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                                     "XDG_SESSION_DESKTOP", "LD_BIND_NOW"})
            r->unsetEnv(variable);
        for (const auto &[variable, value] : {std::pair{"QT_NO_GLIB", ""}, {"LD_DEBUG", "bindings"}})
            r->setEnv(variable, value);
        r->setEnv("LD_DEBUG_OUTPUT", files.path("ld" + name));
        r->setEnv("XDG_RUNTIME_DIR", files.dir());
        for (const QString &setting : start.env)
            r->setEnv(setting.section('=', 0, 0), setting.section('=', 1));
        const QStringList usual = {"-c", "/dev/null", "-e", "-d", files.dir(), "-b", "run" + name + ".bat"};
        if (start.how == Runs)
            r->replaceArguments(usual + QStringList{"-x"} + start.args);
        if (start.how == NoDisplay)
            r->replaceArguments(usual + start.args);
        if (start.how == StartsWithoutRun)
            r->replaceArguments(QStringList{"-config", files.path("quit.cfg")} + usual.mid(2) + start.args);
        if (start.how == RunsNothing)
            r->replaceArguments(start.args);
        if (start.asNobody) {
            const passwd *nobody = getpwnam("nobody");
            ASSERT_TRUE(nobody);
            r->setUser(nobody->pw_uid, nobody->pw_gid);
            r->setLimit(RLIMIT_NPROC, 1);
        }
    }
    ChildProgram::runAll(all, 4, 60000 * SlowBuild);
    for (int k = 0; k < 2 * n; k++) {
        const ChildProgram &r = *runs[k];
        SCOPED_TRACE(r.describe());
        const How how = starts[k % n].how;
        EXPECT_TRUE(r.endedByItself() && r.status() == (how == Runs || how == StartsWithoutRun ? 0 : 1));
        EXPECT_TRUE(r.log().contains(starts[k % n].says.toLocal8Bit()));
        EXPECT_TRUE(starts[k % n].never.isEmpty() || !r.log().contains(starts[k % n].never.toLocal8Bit()));
        const QString map = "map" + QString::number(k) + "_";
        if (how == NoDisplay) {
            // One line, with Qt's reason.
            EXPECT_TRUE(r.log().startsWith(NoDisplayLine) && r.log().endsWith(")\n") && r.log().count('\n') == 1);
        } else if (how == StartsWithoutRun) {
            EXPECT_TRUE(r.log().contains("echo from config"));
            EXPECT_FALSE(r.log().contains("No display"));
            EXPECT_FALSE(QFileInfo::exists(files.path(map + ".dat")));
        } else if (how == RunsNothing) {
            EXPECT_FALSE(r.log().contains("batch done"));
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

// Where no display opens, a "-x" batch runs headless with the offscreen run's
// map and exit status 0 (without quit, in Qt's own event loop although
// QT_NO_GLIB is set empty: the loader's bindings show which loop ran); without
// "-x" one line gives Qt's reason and the program ends with exit status 1.
// Displays: none named, DISPLAY naming no X server, a stale WAYLAND_DISPLAY,
// an X server and a Wayland compositor that accept and never answer (also as
// the first of "xcb;offscreen", or under a Wayland session type), platforms
// that cannot open here; where no child process can be made (as root: user
// nobody at one process) a "-x" batch runs headless. "--platform offscreen"
// starts without "-x". A file given to "-x" runs nothing, nor does batchFile.bat
// or a "-b" without a name: one line says so and the program ends with exit
// status 1.
TEST(HeadlessEnd, ABatchRunsWhereNoDisplayOpens)
{
    TestFiles files;
    TestDisplays displays;
    int unused = 57;
    while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(unused)))
        unused++;
    const QString noServer = "DISPLAY=:" + QString::number(unused);
    const QString silentServer = "DISPLAY=" + displays.silentXServer();
    ASSERT_NE(silentServer, "DISPLAY=");
    const QString frozen = files.path("frozen");
    ASSERT_TRUE(QDir().mkpath(frozen) && displays.silentSocket(frozen + "/wayland-0"));
    QFile(frozen).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString frozenDir = "XDG_RUNTIME_DIR=" + frozen;
    const QString wayland = "WAYLAND_DISPLAY=wayland-0";
    const QString noAnswer = "(no answer within 10 s)";
    const QString xcbFails = "could not connect to display";

    std::vector<Start> starts = {
        {{"QT_QPA_PLATFORM=offscreen"}, Runs},
        {{}, Runs, {}, "No display (qt.qpa.xcb: " + xcbFails},
        {{}, NoDisplay, {}, xcbFails},
        {{noServer}, Runs},
        {{noServer}, NoDisplay, {}, xcbFails},
        {{wayland}, Runs},
        {{wayland, "XDG_SESSION_TYPE=wayland", noServer}, NoDisplay},
        {{silentServer}, Runs, {}, noAnswer},
        {{silentServer}, NoDisplay, {}, noAnswer},
        {{"QT_QPA_PLATFORM=xcb;offscreen", silentServer}, Runs, {}, noAnswer},
        {{"QT_QPA_PLATFORM=wayland", frozenDir}, Runs},
        {{"QT_QPA_PLATFORM=wayland", frozenDir}, NoDisplay},
        {{"XDG_SESSION_TYPE=wayland", frozenDir}, Runs},
        {{"QT_QPA_PLATFORM=nosuch"}, Runs, {}, "\"nosuch\""},
        {{"QT_QPA_PLATFORM=nosuch"}, NoDisplay, {}, "\"nosuch\""},
        {{"QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0"}, Runs},
        {{"QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0"}, NoDisplay},
        {{}, StartsWithoutRun, {"--platform", "offscreen"}},
        {{"QT_QPA_PLATFORM=offscreen"}, RunsNothing, {"-c", "/dev/null", "-e", "-d", files.dir(), "-x", "job.bat"},
         "-x takes no file: job.bat is not run (\"-b job.bat -x\" runs it)\n"},
        {{wayland}, RunsNothing, {"-c", "/dev/null", "-e", "-d", files.dir(), "-x", "job.bat"},
         "-x takes no file: job.bat is not run (\"-b job.bat -x\" runs it)\n"},
        {{"QT_QPA_PLATFORM=offscreen"}, RunsNothing, {"-c", "/dev/null", "-e", "-x", "my job's.bat"},
         "-x takes no file: my job's.bat is not run (\"-b 'my job'\\''s.bat' -x\" runs it)\n"},
        {{"QT_QPA_PLATFORM=offscreen"}, RunsNothing, {"-c", "/dev/null", "-e", "-d", files.dir(), "-b", "-x"},
         "-b needs a file name: no batch file is loaded or run\n"},
        {{"QT_QPA_PLATFORM=offscreen"}, RunsNothing, {"-c", "/dev/null", "-e", "-b", "", "-x"},
         "-b needs a file name: no batch file is loaded or run\n"},
    };
    if (geteuid() == 0) {
        // A process limit binds root only through another user.
        ASSERT_EQ(chmod(QFile::encodeName(files.dir()).constData(), 0777), 0);
        starts.push_back({{"QT_QPA_PLATFORM=xcb", noServer}, Runs, {}, "The display could not be checked (", true});
    }
    runStarts(files, starts, false);
}

// With a display at hand (Xvfb, weston's headless compositor; skipped where
// they are not installed): the start opens where Qt opens, also where only
// "-display" names the X server and the GTK theme of a GNOME desktop reads
// DISPLAY, and on a GNOME Wayland session without an X server; a screen the
// X server lacks, and a GTK theme waiting on a frozen compositor, are no
// display.
TEST(HeadlessEnd, AStartOpensWhereQtOpens)
{
    TestFiles files;
    TestDisplays displays;
    const QString x = displays.startX();
    if (x.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    const QString live = files.path("live");
    ASSERT_TRUE(QDir().mkpath(live));
    QFile(live).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const bool weston = displays.startWeston(live, "wayland-live");
    const QString frozen = files.path("frozen");
    ASSERT_TRUE(QDir().mkpath(frozen) && displays.silentSocket(frozen + "/wayland-0"));
    QFile(frozen).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString gnome = "XDG_CURRENT_DESKTOP=GNOME";

    std::vector<Start> starts = {
        {{"QT_QPA_PLATFORM=offscreen"}, Runs},
        {{"DISPLAY=" + x}, StartsWithoutRun},
        {{"DISPLAY=" + x + ".5"}, Runs, {}, "No display (qt.qpa.xcb: could not connect to display " + x + ".5)"},
        {{"DISPLAY=" + x + ".5"}, NoDisplay, {}, "could not connect to display " + x + ".5"},
        {{gnome}, StartsWithoutRun, {"-display", x}},
        {{gnome}, Runs, {"-display", x}, {}, false, "No display"},
    };
    if (TestDisplays::hasGtkTheme()) {
        starts.push_back({{gnome, "DISPLAY=" + x, "XDG_RUNTIME_DIR=" + frozen}, Runs, {}, "(no answer within 10 s)"});
        starts.push_back({{gnome, "DISPLAY=" + x, "XDG_RUNTIME_DIR=" + frozen}, NoDisplay, {}, "(no answer within 10 s)"});
    } else {
        std::printf("Qt's GTK 3 theme is not installed: its starts are not tried\n");
    }
    if (weston) {
        const QStringList session = {"XDG_SESSION_TYPE=wayland", gnome, "WAYLAND_DISPLAY=wayland-live",
                                     "XDG_RUNTIME_DIR=" + live};
        starts.push_back({session, StartsWithoutRun});
        starts.push_back({session, Runs, {}, {}, false, "No display"});
    } else {
        std::printf("weston or Qt's Wayland plugin is not installed: no Wayland session is tried\n");
    }
    runStarts(files, starts, true);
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

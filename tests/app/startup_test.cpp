#include <QCoreApplication>
#include <QProcess>
#include <QTranslator>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "core/cfg.h"
#include "core/globals.h"
#include "app/startup.h"
#include "support/testfiles.h"

namespace {

// Builds a store as start-up does: arguments first, then the file.
Cfg storeFrom(QList<QByteArray> args, const QString &file = QString())
{
    args.prepend("vantoscope");
    QVector<char *> argv;
    for (QByteArray &a : args)
        argv << a.data();
    Cfg c;
    c.parseArgs(argv.size(), argv.data());
    if (!file.isEmpty())
        c.readFile(file);
    return c;
}

struct StartupSettings : ::testing::Test
{
    void SetUp() override
    {
        dataRoot = batchRoot = "C:/Data";
        showAnalyzer2Button = false;
    }
    TestFiles files;
};

TEST_F(StartupSettings, ConfigFileChoice)
{
    const QString beside = files.writeText("config.cfg", "DataRoot /d\n");
    EXPECT_EQ(chooseConfigFile(storeFrom({}), files.dir()), beside);
    EXPECT_EQ(chooseConfigFile(storeFrom({"-c", "a.cfg"}), files.dir()), "a.cfg");
    EXPECT_EQ(chooseConfigFile(storeFrom({"-config", "b.cfg", "-c", "a.cfg"}), files.dir()), "b.cfg");
    EXPECT_EQ(chooseConfigFile(storeFrom({}), files.path("nowhere")), QString());
}

TEST_F(StartupSettings, CommandLineWinsOverFileUnlessFileRepeatsTheOption)
{
    const QString f = files.writeText("c.cfg", "DataRoot /file/data\nBatchRoot /file/batch\n");
    applyStartupSettings(storeFrom({"-d", "/cmd/data"}, f));
    EXPECT_EQ(dataRoot, "/cmd/data");
    EXPECT_EQ(batchRoot, "/file/batch");

    // A file line keyed "-d" replaces the option's value.
    const QString g = files.writeText("g.cfg", "-d /file/dash\n");
    applyStartupSettings(storeFrom({"-d", "/cmd/data"}, g));
    EXPECT_EQ(dataRoot, "/file/dash");

    // "-d" last on the line: present with an empty value.
    applyStartupSettings(storeFrom({"-d"}));
    EXPECT_EQ(dataRoot, QString());
}

TEST_F(StartupSettings, Analyzer2Button)
{
    const QString on = files.writeText("on.cfg", "ShowAnalyzer2Button 1\n");
    applyStartupSettings(storeFrom({}, on));
    EXPECT_TRUE(showAnalyzer2Button);
    applyStartupSettings(storeFrom({"-showA2B", "0"}, on));
    EXPECT_FALSE(showAnalyzer2Button);
    applyStartupSettings(storeFrom({"-showA2B"}, on));
    EXPECT_FALSE(showAnalyzer2Button);
    applyStartupSettings(storeFrom({}, files.writeText("nan.cfg", "ShowAnalyzer2Button yes\n")));
    EXPECT_FALSE(showAnalyzer2Button);
    applyStartupSettings(storeFrom({"-showA2B", "1"}));
    EXPECT_TRUE(showAnalyzer2Button);
}

TEST_F(StartupSettings, Options)
{
    StartupOptions o = startupOptions(storeFrom({"-b", "run.bat", "-x", "-e"}));
    EXPECT_EQ(o.batchFile, "run.bat");
    EXPECT_TRUE(o.execBatch);
    EXPECT_TRUE(o.noTranslation);
    o = startupOptions(storeFrom({"-b", "-x"}));
    EXPECT_EQ(o.batchFile, QString());
    EXPECT_FALSE(o.loadsBatchFile());
    EXPECT_TRUE(o.execBatch);
    EXPECT_FALSE(o.noTranslation);
    // Without "-b" the default file of the working directory.
    o = startupOptions(storeFrom({"-x"}));
    EXPECT_EQ(o.batchFile, "batchFile.bat");
}

TEST(Translation, EmbeddedCatalogueLoadsAndTranslates)
{
    QTranslator t;
    ASSERT_TRUE(t.load(":Vantoscope_ja_JP", "/nonexistent"));
    EXPECT_FALSE(t.isEmpty());
}

// Translated, Qt's own dialogs speak the interface's language as well.
TEST(Translation, QtCatalogueGoesBesideTheProgramOne)
{
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    {
        QTranslator own;
        ASSERT_TRUE(installTranslation(&own));
        EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
        EXPECT_NE(QCoreApplication::translate("CalibCtrl", "Calibration"), "Calibration");
        qDeleteAll(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly));
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
}

// Runs a program headless with a limit set in the child before it starts.
class LimitedStart : public QProcess
{
public:
    LimitedStart(int resource, qint64 megabytes) : resource(resource), bytes(rlim_t(megabytes) << 20)
    {
        setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        setProcessEnvironment(env);
    }

protected:
    void setupChildProcess() override
    {
        if (bytes > 0) {
            const struct rlimit limit = {bytes, bytes};
            setrlimit(resource, &limit);
        }
    }

private:
    const int resource;
    const rlim_t bytes;
};

// Below what they need to start, both programs say so alone and end with exit
// status 1, every time; with room they run the batch and end with 0.
TEST(StartupMemory, TooLittleToStartEndsWithOneLineEveryTime)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under such a limit";
#endif
    TestFiles files;
    const QString batch = files.writeText("two.bat", ":echo \"hi\"\nquit\n");
    const QVector<QPair<int, qint64>> limits = {
        {RLIMIT_DATA, 16}, {RLIMIT_DATA, 20}, {RLIMIT_AS, 96}, {RLIMIT_AS, 384}, {RLIMIT_AS, 0}};
    for (const char *program : {VANTOSCOPE_PROGRAM, VANTOSCOPE_CLASSIC_PROGRAM}) {
        for (const auto &l : limits) {
            for (int k = 0; k < (l.second > 0 ? 3 : 1); k++) {
                LimitedStart run(l.first, l.second);
                run.start(program, {"-b", batch, "-x"});
                ASSERT_TRUE(run.waitForFinished(60000)) << program;
                const QByteArray out = run.readAll();
                SCOPED_TRACE(std::string(program) + " at " + std::to_string(l.second) + " MB: "
                             + out.right(500).toStdString());
                EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(run.exitCode(), l.second > 0 ? 1 : 0);
                if (l.second > 0)
                    EXPECT_EQ(out, "Not enough memory to start the program\n");
                else
                    EXPECT_TRUE(out.contains("hi") && !out.contains("Not enough memory"));
            }
        }
    }
}

} // namespace

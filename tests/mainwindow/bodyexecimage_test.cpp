#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "analysis/ui/analyzer.h"
#include "analysis/ui/lcfreference.h"
#include "display/crosssview.h"
#include "display/xafsview.h"
#include "batch/cmdline.h"
#include "display/colorbar.h"
#include "display/imgdispa.h"
#include "imagedata/tiffdata.h"
#include "imagedata/ui/eofsetup.h"
#include "imagedata/ui/selectdatafiles.h"
#include "mainwindow/body.h"
#include "mainwindow/savedatacfg.h"
#include "support/imagefixtures.h"
#include "support/testfiles.h"
#include "support/waitfor.h"

namespace {

// A main window driven statement by statement, with the completions recorded.
class BodyExecImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&body, &Body::finishBatchExec, &body, [this](int id) { ids << id; });
    }
    void run(const QString &statement)
    {
        CmdLine c;
        c.parse(statement);
        body.execCmdSlot(c, false);
    }
    // Runs a load and waits for its completion.
    bool load(const QString &statement, int completion)
    {
        const int before = ids.count(completion);
        run(statement);
        return waitFor([&] { return ids.count(completion) > before; });
    }
    // Uniform 4 x 3 frames "<prefix>_<eV>_0000.tif" (eV read from the name).
    QString frames(const QString &prefix, const QVector<int> &eVs)
    {
        QStringList names;
        for (int e : eVs)
            names << files.write(QString("%1_%2_0000.tif").arg(prefix).arg(e),
                                 ImageFixtures::tiff(4, 3, QVector<quint16>(12, 40), false, 0.1));
        return names.join(' ');
    }
    QVector<double> energies(const QVector<TiffData *> &stack)
    {
        QVector<double> e;
        for (const TiffData *f : stack)
            e << f->energy;
        return e;
    }
    template <typename T> T *widget(const char *name) { return body.findChild<T *>(name); }

    Body body;
    TestFiles files;
    QVector<int> ids;
};

} // namespace

TEST_F(BodyExecImage, LoadsByListAndByPattern)
{
    ASSERT_TRUE(load("load_I1_files NEW " + frames("s", {8950, 8960}), 4));
    ASSERT_TRUE(load("load_I1_files add " + frames("t", {8970}), 4));
    EXPECT_EQ(energies(body.i1Stack()), QVector<double>({8950, 8960, 8970}));
    // Lower-case "new" starts anew; a missing file does not stop the load.
    const QString gone = files.path("gone_1_0000.tif");
    ASSERT_TRUE(load("load_I1_files new " + gone + " " + frames("u", {9000}), 4));
    EXPECT_EQ(energies(body.i1Stack()), QVector<double>({9000}));

    QDir(files.dir()).mkpath("d/sub.tif");
    frames("d/B", {8960});
    frames("d/a", {8950});
    const QString dir = files.path("d") + "/";
    // Sorted without regard to case, directories left out; reports 5 for I0.
    ASSERT_TRUE(load("load_I0_files_of_pattern NEW " + dir + " *.tif", 5));
    EXPECT_EQ(energies(body.i0Stack()), QVector<double>({8950, 8960}));
    ASSERT_TRUE(load("load_I0_files_of_pattern add " + dir + " x* B*", 5));
    EXPECT_EQ(energies(body.i0Stack()), QVector<double>({8950, 8960, 8960}));
    // No match, or no trailing separator: an empty new stack, still completed.
    ASSERT_TRUE(load("load_I1_files_of_pattern NEW " + dir + " *.none", 4));
    EXPECT_TRUE(body.i1Stack().isEmpty());
    // The names are glued to the folder's, and each is said as a file that can
    // not be opened; a link that leads nowhere is no file and not listed.
    ASSERT_TRUE(QFile::link(files.path("nowhere.tif"), files.path("d/c_8970_0000.tif")));
    {
        DebugCapture glued;
        ASSERT_TRUE(load("load_I1_files_of_pattern NEW " + files.path("d") + " *.tif", 4));
        EXPECT_TRUE(body.i1Stack().isEmpty());
        const QStringList said = glued.messages().filter("Can not open");
        for (const char *name : {"a_8950_0000.tif", "B_8960_0000.tif", "c_8970_0000.tif"})
            EXPECT_EQ(said.filter(files.path("d") + name + '"').size(), name[0] == 'c' ? 0 : 1) << name;
        EXPECT_FALSE(glued.contains("matches"));
    }
    QFile::remove(files.path("d/c_8970_0000.tif"));
    EXPECT_EQ(ids, QVector<int>({4, 4, 4, 5, 5, 4, 4}));

    // A folder that can not be listed cuts the load short, never reads as a
    // folder without files: the stack it adds to is no stack to analyse.
    ASSERT_TRUE(load("load_I1_files NEW " + frames("v", {8950, 8960}), 4));
    DebugCapture log;
    ASSERT_TRUE(load("load_I1_files_of_pattern add " + files.path("none") + "/ *.tif", 4));
    EXPECT_EQ(log.count("load_I1_files_of_pattern: the folder " + files.path("none")
                        + "/ could not be listed (No such file or directory): the load is cut short"),
              1);
    EXPECT_EQ(body.i1Stack().size(), 2);
    const QString refused = "The I1 stack is incomplete: its folder could not be listed";
    const int said = log.count(refused);
    run("analyzer_exec_LCF");
    EXPECT_EQ(log.count(refused), said + 1);
    // A new load that lists its folder lifts the mark.
    ASSERT_TRUE(load("load_I1_files_of_pattern NEW " + dir + " *.tif", 4));
    run("analyzer_exec_LCF");
    EXPECT_EQ(log.count(refused), said + 1);
}

// 26 frames with energies by calculation, beside a link that leads nowhere, a
// link to a folder and a name of 80 parts that pcre2 gave up matching against
// "*-*-*-*-*-*-*-*-*.tif": every frame loads at its own energy, nothing else
// is listed and no line says the folder could not be listed.
TEST_F(BodyExecImage, PatternLoadListsTheFramesAlone)
{
    QStringList names;
    for (int k = 0; k < 26; k++)
        names << files.write(QString("f/a_%1.tif").arg(k, 3, 10, QChar('0')),
                             ImageFixtures::tiff(4, 3, QVector<quint16>(12, quint16(100 + k)), false, 0.1));
    ASSERT_TRUE(QFile::link(files.path("nowhere.tif"), files.path("f/a_012_x.tif")));
    ASSERT_TRUE(QFile::link(files.dir(), files.path("f/a_013_d.tif")));
    files.writeText("f/" + QString("f-").repeated(79) + "f.dat", "1\n");
    for (const char *line : {"eng_by_calc_i1 1", "eng_calc_even_in_eng_i1 1", "eng_calc_base_i1 7050",
                             "eng_calc_delta_i1 8", "set_band_w 0", "set_band_h 0"})
        run(line);
    QVector<double> whole;
    for (int k = 0; k < 26; k++)
        whole << 7050 + 8 * k;
    const QString dir = files.path("f") + "/";
    for (const QString &filters : {QString("a_*.tif"), QString("a_*.tif *-*-*-*-*-*-*-*-*.tif")}) {
        SCOPED_TRACE(filters.toStdString());
        DebugCapture log;
        ASSERT_TRUE(load("load_I1_files_of_pattern NEW " + dir + " " + filters, 4));
        EXPECT_EQ(energies(body.i1Stack()), whole);
        QStringList loaded;
        for (const TiffData *f : body.i1Stack())
            loaded << f->fileName;
        EXPECT_TRUE(loaded == names) << loaded.join(' ').toStdString();
        // The spectrum ends with the last frame at its energy.
        run("move_position 1 1");
        const Spectrum &raw = body.pointSpectrumView()->raw;
        ASSERT_EQ(raw.count(), 26);
        EXPECT_EQ(raw.points[25], QPointF(7250, 125));
        EXPECT_FALSE(log.contains("Can not open"));
        EXPECT_FALSE(log.contains("could not be"));
    }
}

TEST_F(BodyExecImage, LoadWithoutFilesCompletesAtOnce)
{
    DebugCapture log;
    run("load_I0_files NEW");
    run("load_I1_files");
    EXPECT_EQ(ids, QVector<int>({5, 4}));
    EXPECT_EQ(log.count("needs a mode and at least one file name"), 2);
    QTest::qWait(200);   // no load was asked for: nothing more arrives
    EXPECT_EQ(ids, QVector<int>({5, 4}));
}

TEST_F(BodyExecImage, DisplaySettingsAndEdgeSuggestion)
{
    run("set_band_w 007");
    EXPECT_EQ(widget<QLineEdit>("HWidth")->text(), "7");
    run("select_disp_image 1");
    run("select_disp_image 7");
    EXPECT_TRUE(widget<QRadioButton>("ShowI0")->isChecked());
    DebugCapture log;
    run("cbar_set_range 5 1.5");
    EXPECT_EQ(body.colorBar()->valueMin, 5);
    EXPECT_EQ(body.colorBar()->valueMax, 1.5);
    EXPECT_TRUE(log.contains("setting cbar 5 1.5"));
    run("select_region 10 20 5 5");
    ImgDispA *d = body.imageView();
    EXPECT_EQ(QRectF(d->areaX, d->areaY, d->areaW, d->areaH), QRectF(10, 20, -5, -15));

    QLineEdit *eeV = widget<QLineEdit>("SuggestingEeV");
    run("Suggesting_Edge 0");
    run("Suggesting_Elm Cu");
    EXPECT_NEAR(eeV->text().toDouble(), 8980, 10);
    run("Suggesting_Edge 3");
    EXPECT_NEAR(eeV->text().toDouble(), 933, 5);
    // No such element, no such edge: the energy stays.
    run("Suggesting_Elm Xq");
    EXPECT_NEAR(eeV->text().toDouble(), 933, 5);
    run("Suggesting_Elm Cu");
    run("Suggesting_Edge 99");
    EXPECT_NEAR(eeV->text().toDouble(), 933, 5);
    EXPECT_EQ(ids, QVector<int>({41, 43, 43, 52, 54, 118, 117, 118, 117, 117, 118}));
}


// The cursor lands on the pixel named, whatever the window size or zoom; the
// point spectrum and the profiles' markers follow it.
TEST_F(BodyExecImage, MovePositionLandsOnThePixelNamed)
{
    QStringList names;
    for (int e : {8950, 8960})
        names << files.write(QString("m_%1_0000.tif").arg(e),
                             ImageFixtures::tiff(32, 24, ImageFixtures::pixels16(32, 24, [](int x, int y) {
                                 return 100 + x + 40 * y;
                             })));
    ASSERT_TRUE(load("load_I1_files NEW " + names.join(' '), 4));
    CrossSView *hCross = widget<CrossSView>("HCross");
    CrossSView *vCross = widget<CrossSView>("VCross");
    ASSERT_NE(hCross, nullptr);
    ASSERT_NE(vCross, nullptr);
    const QVector<QPoint> points = {{16, 12}, {0, 0}, {31, 23}, {5, 17}, {30, 1}};
    int misses = 0;
    for (const QSize &size : {QSize(1000, 700), QSize(1377, 911), QSize(1920, 1150)}) {
        body.resize(size);
        body.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&body));
        for (const char *zoom : {"scale_reset", "select_region 3 2 29 21"}) {
            run(zoom);
            if (QString(zoom) != "scale_reset")
                run("zoom_in");
            body.imageView()->repaint();
            for (const QPoint &p : points) {
                run(QString("move_position %1 %2").arg(p.x()).arg(p.y()));
                misses += body.pointX() != p.x() || body.pointY() != p.y();
                misses += hCross->markerPos != p.x() || vCross->markerPos != p.y();
            }
        }
    }
    EXPECT_EQ(misses, 0);
    // The spectrum shown (and saved) is that of the pixel named.
    run("set_band_w 0");
    run("set_band_h 0");
    run("move_position 16 12");
    const Spectrum &raw = body.pointSpectrumView()->raw;
    ASSERT_EQ(raw.count(), 2);
    EXPECT_DOUBLE_EQ(raw.points[1].y(), 100 + 16 + 40 * 12);
}

// Extreme numbers for the box and the region neither wrap nor break the
// drawing: the region spans what it says, also beyond the image.
TEST_F(BodyExecImage, ExtremeBoxAndRegionNumbers)
{
    ASSERT_TRUE(load("load_I1_files NEW " + frames("x", {8950}), 4));
    body.resize(800, 600);
    body.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&body));
    run("set_band_w 2147483647");
    run("set_band_h -2147483648");
    run("select_region -2147483648 -2147483648 2147483647 2147483647");
    ImgDispA *d = body.imageView();
    EXPECT_DOUBLE_EQ(d->areaW, 4294967295.0);
    EXPECT_DOUBLE_EQ(d->areaH, 4294967295.0);
    EXPECT_EQ(body.analysisArea(), QRectF(-2147483648.0, -2147483648.0, 4294967295.0, 4294967295.0));
    d->repaint();
    run("move_position 2 1");
    EXPECT_EQ(body.pointX(), 2);
    d->repaint();
}

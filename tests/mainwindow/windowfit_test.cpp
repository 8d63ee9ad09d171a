#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include "analysis/ui/analyzer.h"
#include "analysis/ui/elemctrl.h"
#include "analysis/ui/lcfreference.h"
#include "app/startup.h"
#include "calibration/ui/calibctrl.h"
#include "mainwindow/body.h"
#if !VANTOSCOPE_CLASSIC
#include "mainwindow/stats.h"
#endif
#include "display/xafsview.h"
#include "imagedata/loadtiff.h"
#include "imagedata/tiffdata.h"
#include "support/batchwindow.h"
#include "support/imagefixtures.h"
#include "support/testfiles.h"
#include "support/windowfit.h"

namespace {

using Fields = QList<QPair<QString, QStringList>>;

// The widest texts the formats allow for the kinds of value shown.
const QStringList smallNumber{"-1.23457e-05", "-0.000123457", "4.8969e-07", "1.37417"}; // 'g', 6
const QStringList energy{"7123.34", "115606", "-12345.7"};                            // eV, 'g', 6
const QStringList shift{"-123.457", "-0.123457"};                                     // eV, 'g', 6
const QStringList ratio{"-0.0123457", "123.457"};

// Runs with the interface in English (false) and in Japanese (true).
class WindowFit : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QApplication::setStyle("Fusion");
        if (GetParam())
            ASSERT_TRUE(installTranslation(&own));
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&own);
        qDeleteAll(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly));
    }
    static QString list(const QStringList &l) { return l.join("\n"); }
    QTranslator own;
};

TEST_P(WindowFit, EveryWindowFitsALaptopScreen)
{
    Body body;
    EXPECT_TRUE(windowsTooLarge().isEmpty()) << list(windowsTooLarge()).toStdString();
    // Element rows make the analysis window no larger than the screen.
    body.analysisWindow()->setTargetElements("Fe, Cu Pb-L3 Mn Zn Ni Co Cr Ti V");
    QApplication::processEvents();
    EXPECT_TRUE(windowsTooLarge().isEmpty()) << list(windowsTooLarge()).toStdString();
}

TEST_P(WindowFit, NumbersAreShownWhole)
{
    Body body;
    body.show();
    QStringList cut = cutTexts(&body, Fields{{"Position", {QString::asprintf("(% 4d, % 4d)", 4095, 4095)}},
                                             {"Value", {"-6.554e+04", "0.0001234", "65,540"}},
                                             {"DarkValue", {"65,535", "-123.457"}},
                                             {"EShiftOnTbl", {"-12.345"}},
                                             {"EShiftFromStd", {"-12.34"}},
                                             {"ImgNo", {"9999"}},
                                             {"SuggestingEeV", energy}});

    Analyzer *a = body.analysisWindow();
    a->show();
    a->setTargetElements("Fe Cu Pb-LIII");
    QApplication::processEvents();
    const auto refs = a->findChildren<LCFReference *>();
    ASSERT_FALSE(refs.isEmpty());
    for (LCFReference *row : refs)
        cut << cutTexts(row, Fields{{"DeltaE", shift},
                                    {"DMut", smallNumber},
                                    {"MidE", energy},
                                    {"R", {"-100.00", "100.00"}},
                                    {"T", smallNumber}});
    const auto elems = a->findChildren<ElemCtrl *>();
    ASSERT_EQ(elems.size(), 3);
    for (ElemCtrl *row : elems)
        cut << cutTexts(row, Fields{{"Name", {"Fe-K", "Pb-LIII"}},
                                    {"No", {"110"}},
                                    {"Eng", energy},
                                    {"PrePostDE", shift},
                                    {"DMuT", smallNumber},
                                    {"Ratio", ratio},
                                    {"DE", shift},
                                    {"ROIs", energy},
                                    {"ROIe", energy},
                                    {"ThDMut", shift},
                                    {"ROI", {"-1.23", "0.000"}},
                                    {"NROI", {"-1.23", "0.000"}},
                                    {"StdRatio", ratio}});
    cut << cutTexts(a, Fields{{"DispZansa", smallNumber},
                              {"DispDEdge", energy},
                              {"ElemsCorrelation", {"-0.999999", "0.123457"}},
                              {"Progress", {"100.00"}}});

    CalibCtrl *calib = body.calibrationWindow();
    calib->show();
    cut << cutTexts(calib, Fields{{"EdgeEeV", energy},
                                  {"DEMax", shift},
                                  {"DEMin", shift},
                                  {"DEAvr", shift},
                                  {"DESigma", smallNumber},
                                  {"XOffset", {"4095"}},
                                  {"Width", {"4095"}},
                                  {"Progress", {"100.0"}}});

#if !VANTOSCOPE_CLASSIC
    Stats *stats = body.statistics();
    stats->show();
    cut << cutTexts(stats, Fields{{"X", smallNumber},
                                  {"Num", {"16777216"}},
                                  {"Mean", smallNumber},
                                  {"Sigma", smallNumber},
                                  {"SelMean", smallNumber},
                                  {"SelSigma", smallNumber}});
#endif

    XafsView *view = body.pointSpectrumView();
    view->show();
    cut << cutTexts(view, Fields{{"XVal", energy}, {"YVal", smallNumber}});
    EXPECT_TRUE(cut.isEmpty()) << list(cut).toStdString();
}

// The line below the data panels for both stacks cut short shows whole on
// a laptop screen: one line a stack, wrapped where the panel is narrower.
TEST_P(WindowFit, NoteOfStacksCutShortIsShownWhole)
{
    Body body;
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    QStringList names;
    for (int i = 0; i < 100; i++)
        names << files.write(QString("f%1.tif").arg(i), ImageFixtures::tiff(4, 3, QVector<quint16>(12, 9)));
    TiffData probe;
    ASSERT_TRUE(probe.load(names[0], nullptr));
    // I1 keeps 59 frames, I0 none.
    for (LoadTiff *loader : {body.i1LoadWorker(), body.i0LoadWorker()}) {
        const qint64 limit = loader == body.i1LoadWorker() ? probe.memoryBytes() * 119 / 2 : 1;
        QMetaObject::invokeMethod(loader, [=] { loader->setMemoryLimit(limit); }, Qt::BlockingQueuedConnection);
    }
    ASSERT_TRUE(batch.runs({"load_I1_files NEW " + names.join(' '), "load_I0_files NEW " + names.join(' ')}));
    body.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&body));
    auto *note = body.findChild<QLabel *>("LoadNote");
    ASSERT_TRUE(note->isVisible());
    const auto line = [](const char *stack, int left) {
        return QCoreApplication::translate("Body", "%1 stack: %2 of %3 images were left out (memory)")
            .arg(stack).arg(left).arg(100);
    };
    EXPECT_EQ(note->text().toStdString(), (line("I1", 41) + "\n" + line("I0", 100)).toStdString());
    // At the laptop's size, which the window may have left to grow for a line.
    const auto shownWhole = [&body, note] {
        QApplication::processEvents();
        body.resize(laptopRoom());
        QApplication::processEvents();
        const QRect room = note->contentsRect();
        const QRect need =
            note->fontMetrics().boundingRect(room, int(note->alignment()) | Qt::TextWordWrap, note->text());
        EXPECT_TRUE(need.width() <= room.width() && need.height() <= room.height())
            << need.width() << " x " << need.height() << " px needed, " << room.width() << " x "
            << room.height() << " px shown: " << note->text().toStdString();
        // Where the body's smallest size fits, nothing scrolls: a label that
        // asks a height for each width would make the scroll area size the
        // body by its preferred heights instead.
        const QScrollArea *area = body.findChild<QScrollArea *>("BodyScroll");
        const int least = area->widget()->minimumSizeHint().height();
        body.resize(body.width(), body.height() + least - area->viewport()->height());
        QApplication::processEvents();
        EXPECT_FALSE(area->verticalScrollBar()->isVisible())
            << least << " px high at least, " << area->viewport()->height() << " px shown";
        body.resize(laptopRoom());
    };
    shownWhole();
    // A line longer than the panel is wide.
    ASSERT_TRUE(batch.runs({"load_I1_files_of_pattern NEW " + files.path("none") + "/ *.tif"}));
    EXPECT_TRUE(note->text().contains("none/"));
    shownWhole();
    EXPECT_TRUE(windowsTooLarge().isEmpty()) << list(windowsTooLarge()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowFit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "Japanese" : "English");
                         });

} // namespace

// An LCF run whose boxes get no fit says so in one line, in the batch log and
// the analysis window; the maps that no box filled hold no data, so nothing
// is saved from them, and the main window says why. Through the real batch
// window, interpreter thread and main window.
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

#include "analysis/analyzeproc.h"
#include "analysis/ui/analyzer.h"
#include "analysis/ui/elemctrl.h"
#include "analysis/ui/lcfreference.h"
#include "app/startup.h"
#include "calibration/ui/calibctrl.h"
#include "core/cmdid.h"
#include "display/imgdispa.h"
#include "imagedata/loadtiff.h"
#include "imagedata/tiffdata.h"
#include "mainwindow/body.h"
#include "support/batchwindow.h"
#include "support/heldworker.h"
#include "support/imagefixtures.h"
#include "support/ironmix.h"
#include "support/testfiles.h"
#include "support/waitfor.h"

namespace {

const int N = 100, W = 6, H = 4;
const double E0 = 6920, DE = 11.6;

// The iron mix as the I1 stack after its set-up lines and extra; the whole
// image selected.
void loadMix(Body &body, BatchWindow &batch, const TestFiles &files, const QStringList &extra = {})
{
    const IronMix mix(files, N, E0, DE);
    ASSERT_TRUE(mix.ok());
    ASSERT_TRUE(batch.runs(mix.setUpLines() << extra));
    const QVector<TiffData *> frames = mix.frames(W, H);
    for (int i = 0; i < frames.size(); i++)
        body.loadedI1(frames[i], i);
    body.finishedLoadI1Files();
    body.imageView()->setSelectedArea(0, 0, W, H);
}

// How many of the line edits (children of w) read as numbers.
int numbersIn(const QWidget *w, const QStringList &names)
{
    int n = 0;
    for (const QString &name : names) {
        bool ok = false;
        w->findChild<QLineEdit *>(name)->text().toDouble(&ok);
        n += ok;
    }
    return n;
}

TEST(ExecNoFit, SameReferenceTwiceSavesNothingAndSaysWhy)
{
    Body body;
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    Analyzer *an = body.analysisWindow();
    ASSERT_NO_FATAL_FAILURE(loadMix(body, batch, files));
    const QString ref0 = files.path("ref0.dat"), ref1 = files.path("ref1.dat");
    auto saves = [&](const QString &name) {
        return QStringList{"saveDataCfg_save_as_text", "save_data " + files.path(name + ".dat"),
                           "saveDataCfg_save_as_tiff", "save_data " + files.path(name + ".tif")};
    };
    auto saved = [&](const QString &name) {
        return QDir(files.dir()).entryList({name + "*"}, QDir::Files).size();
    };
    // The run's own lines: the saves that refuse log their reason after it.
    const auto runLines = [&] {
        return batch.log().split('\n').filter(QRegularExpression("^\\d+ of \\d+ boxes had no fit")).size();
    };
    QLabel *note = an->findChild<QLabel *>("RunNote");
    ASSERT_TRUE(note);
    // The fit under the pointer fills the fields; no failed fit leaves its numbers.
    const auto fitNumbers = [&] { return numbersIn(an->refs[0], {"R", "T"}) + numbersIn(an, {"DispZansa"}); };
    ASSERT_TRUE(batch.runs({"move_position 3 2"}));
    ASSERT_TRUE(waitFor([&] { return fitNumbers() == 3; }));

    ASSERT_TRUE(batch.runs(QStringList{"analyzer_set_LCF_std 1 1 0 " + ref0 + " 0",
                                       "analyzer_select_image 0", "analyzer_exec_LCF"}
                           << saves("same")));
    const QString all = QString("%1 of %1 boxes had no fit: singular system").arg(W * H);
    EXPECT_EQ(runLines(), 1) << batch.log().toStdString();
    EXPECT_TRUE(batch.logHas(all + "\n"));
    EXPECT_EQ(batch.log().count("nothing is saved: " + all), 2);
    EXPECT_EQ(fitNumbers(), 0);
    EXPECT_EQ(an->findChild<QLineEdit *>("DispZansa")->text().toStdString(), "no fit");
    EXPECT_EQ(note->text().toStdString(), all.toStdString());
    EXPECT_FALSE(an->zansaMap.hasData());
    EXPECT_EQ(saved("same"), 0);
    // On screen the empty maps show nothing, and Save Data says why: the run
    // failed (row 0), the row had no part in it (row 2, the window's Ref3).
    body.show();
    QLabel *reason = body.findChild<QLabel *>("SaveReason");
    for (int row : {0, 2}) {
        ASSERT_TRUE(batch.runs({"select_disp_image 3", QString("analyzer_select_image %1").arg(row)}));
        body.imageView()->grab();
        EXPECT_FALSE(body.imageView()->showsImage()) << row;
        EXPECT_FALSE(an->currentMap()->hasData()) << row;
        body.findChild<QPushButton *>("SaveData")->click();
        EXPECT_EQ(reason->text().toStdString(),
                  row ? "Row 3 had no part in the fit: give it a reference and run again."
                      : all.toStdString());
    }
    // The reasons are translated when they are read.
    QTranslator own;
    ASSERT_TRUE(installTranslation(&own));
    EXPECT_EQ(body.noDataReason(an->refs[0]->maps[1]).toStdString(),
              QString("%1 個中 %1 個のボックスでフィットなし: 特異な連立方程式").arg(W * H).toStdString());
    QCoreApplication::removeTranslator(&own);
    qDeleteAll(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly));

    // Two references: every box fits, and the run clears the note.
    ASSERT_TRUE(batch.runs(QStringList{"analyzer_set_LCF_std 1 1 0 " + ref1 + " 0",
                                       "analyzer_select_image 0", "analyzer_exec_LCF"}
                           << saves("two")));
    EXPECT_EQ(runLines(), 1);
    EXPECT_EQ(note->text().toStdString(), "");
    body.imageView()->grab();
    EXPECT_EQ(reason->text().toStdString(), "");   // the run filled the map it spoke of
    EXPECT_GT(an->refs[0]->maps[1]->value(W - 1, H - 1), 0.5);
    EXPECT_EQ(saved("two"), 3);   // text, TIFF and the TIFF's colour bar
    ASSERT_TRUE(batch.runs({"move_position 3 2"}));
    ASSERT_TRUE(waitFor([&] { return fitNumbers() == 3; }));
    ASSERT_TRUE(batch.runs({"analyzer_set_LCF_std 1 1 0 " + ref0 + " 0", "move_position 2 1"}));
    EXPECT_TRUE(waitFor([&] { return fitNumbers() == 0; }));   // the point fit failed
}

// The runs refused below: LCF, elements, residual absorption, calibration;
// their exec commands and the set-up lines showing one of their maps.
const int ids[] = {EX_analyzer_exec_LCF, EX_analyzer_exec_elems, EX_analyzer_exec_ra, EX_calib_exec};
const char *const execs[] = {"analyzer_exec_LCF", "analyzer_exec_elems", "analyzer_exec_ra", "calib_exec"};
// Where each run's line shows: beside its own Analyze button (the
// calibration's in its window).
const char *const notes[] = {"RunNote", "ElemsRunNote", "RARunNote", "RunNote"};
const QStringList setUps[] = {{"analyzer_select_image 0"},
                              {"analyzer_select_analysis_mode 2", "analyzer_target_elements Fe",
                               "analyzer_elems_select_disp_mode 0"},
                              {"analyzer_select_image 4"},
                              {}};

// A refused run says why just below the Analyze button pressed and leaves
// the other two buttons' lines as they were.
TEST(ExecNoFit, RefusalShowsBesideThePressedButton)
{
    Body body;
    Analyzer *an = body.analysisWindow();
    an->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(an));
    const char *const buttons[] = {"AskRAAnalyze", "AskAnalyze", "AskAnalyzeElems"};
    const char *const notes[] = {"RARunNote", "RunNote", "ElemsRunNote"};
    for (int k = 0; k < 3; k++) {
        auto *button = an->findChild<QPushButton *>(buttons[k]);
        QTest::mouseClick(button, Qt::LeftButton);
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(an->findChild<QLabel *>(notes[j])->text(), j <= k ? "No I1 image is loaded" : "")
                << buttons[k] << " " << notes[j];
        const QLabel *note = an->findChild<QLabel *>(notes[k]);
        EXPECT_EQ(note->parentWidget(), button->parentWidget());
        EXPECT_GE(note->y(), button->geometry().bottom());
        EXPECT_LT(note->y(), button->geometry().bottom() + button->height());
    }
    // A load that left every frame out: the stack is cut short, not absent.
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    LoadTiff *i1 = body.i1LoadWorker();
    QMetaObject::invokeMethod(i1, [i1] { i1->setMemoryLimit(1); }, Qt::BlockingQueuedConnection);
    const QString frame = files.write("i1.tif", ImageFixtures::tiff(W, H, QVector<quint16>(W * H, 9)));
    ASSERT_TRUE(batch.runs({"load_I1_files NEW " + frame}));
    const QString lacks = "The I1 stack is incomplete: 1 of 1 images were left out (memory)";
    // The point spectrum's fit was refused so at the load's end; the lines
    // of no I1 image went with the load.
    for (int k = 0; k < 3; k++) {
        QTest::mouseClick(an->findChild<QPushButton *>(buttons[k]), Qt::LeftButton);
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(an->findChild<QLabel *>(notes[j])->text(), j <= k || j == 1 ? lacks : "")
                << buttons[k] << " " << notes[j];
    }
}

// A stack found cut short leaves no number of a fit made before on screen:
// the fields show what a failed fit shows, also when the answer of a fit
// asked for before was still on its way.
TEST(ExecNoFit, StackCutShortLeavesNoFitNumbers)
{
    Body body;
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    Analyzer *an = body.analysisWindow();
    an->show();
    ASSERT_NO_FATAL_FAILURE(loadMix(body, batch, files, {"analyzer_select_image 0"}));
    const auto fitNumbers = [&] {
        return numbersIn(an->refs[0], {"R", "T"}) + numbersIn(an->refs[1], {"R", "T"})
               + numbersIn(an, {"DispZansa"});
    };
    ASSERT_TRUE(batch.runs({"move_position 3 2"}));
    ASSERT_TRUE(waitFor([&] { return fitNumbers() == 5; }));
    LoadTiff *i0 = body.i0LoadWorker();
    QMetaObject::invokeMethod(i0, [i0] { i0->setMemoryLimit(1); }, Qt::BlockingQueuedConnection);
    const QString frame = files.write("i0.tif", ImageFixtures::tiff(W, H, QVector<quint16>(W * H, 9)));
    {
        // The fit at the next point is asked for and answered after the load.
        HeldWorker held(an->analysisWorker());
        ASSERT_TRUE(batch.runs({"move_position 2 1", "Use_I0 1", "load_I0_files NEW " + frame}));
        ASSERT_TRUE(held.settle() && held.settle());
    }
    EXPECT_EQ(fitNumbers(), 0);
    EXPECT_EQ(an->findChild<QLineEdit *>("DispZansa")->text().toStdString(), "no fit");
    EXPECT_EQ(an->findChild<QLabel *>("RunNote")->text().toStdString(),
              "The I0 stack is incomplete: 1 of 1 images were left out (memory)");
    // A reference row changed since fits no spectrum of the frames before.
    QLineEdit *shift = an->refs[0]->findChild<QLineEdit *>("DeltaE");
    shift->setText("0.5");
    QTest::keyClick(shift, Qt::Key_Return);
    const quint64 asked = an->currentRequestId();
    ASSERT_TRUE(waitFor([&] { return an->lastFitAnswer().id == asked; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fitNumbers(), 0);
    // Without I0 the stack is whole: its line goes, and the point is fitted.
    ASSERT_TRUE(batch.runs({"Use_I0 0", "move_position 3 2"}));
    EXPECT_EQ(an->findChild<QLabel *>("RunNote")->text().toStdString(), "");
    EXPECT_TRUE(waitFor([&] { return fitNumbers() == 5; }));
}

// A plain click on the image leaves an area of no size: the runs then
// refused say it is empty (batch log, below Analyze, calibration window); an
// area off the image still lies outside it.
TEST(ExecNoFit, PlainClickLeavesAnEmptyArea)
{
    Body body;
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    DebugCapture log;
    ASSERT_NO_FATAL_FAILURE(loadMix(body, batch, files, {"analyzer_select_image 0"}));
    body.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&body));
    QTest::mouseClick(body.imageView(), Qt::LeftButton, {}, body.imageView()->rect().center());
    const QStringList runs{"analyzer_exec_LCF", "calib_exec"};
    for (const QString why : {"The analysis area is empty", "The analysis area lies outside the image"}) {
        ASSERT_TRUE(batch.runs(runs));
        EXPECT_EQ(batch.log().split('\n').count(why), 2) << batch.log().toStdString();
        for (QWidget *w : {static_cast<QWidget *>(body.analysisWindow()), static_cast<QWidget *>(body.calibrationWindow())})
            EXPECT_EQ(w->findChild<QLabel *>("RunNote")->text(), why);
        EXPECT_EQ(log.count("outside the image") == 0, why.endsWith("empty"));
        body.imageView()->setSelectedArea(40, 0, 50, 4);
    }
    EXPECT_TRUE(log.contains("2da: The analysis area is empty; nothing is analysed"));
    EXPECT_TRUE(log.contains("Calibration: the area is empty"));
    EXPECT_TRUE(log.contains("Calibration: the area lies outside the image"));
}

// A run refused before its first box (its area wholly off the image) ends
// as one in which every box failed: one line says why, the window shows no
// number of an earlier analysis, the saves under the next tile's name write
// nothing and log that reason, and the command completes once.
class RefusedTile : public ::testing::TestWithParam<int>
{
};

TEST_P(RefusedTile, SavesNothingUnderTheNextTilesName)
{
    const int id = ids[GetParam()];
    const bool calib = id == EX_calib_exec, elems = id == EX_analyzer_exec_elems;
    Body body;
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    Analyzer *an = body.analysisWindow();
    ASSERT_NO_FATAL_FAILURE(loadMix(body, batch, files, setUps[GetParam()]));
    const auto tile = [&](const char *region, const QString &name) {
        const QString f = files.path(name), area = QString("select_region ") + region;
        return calib ? QStringList{area, execs[GetParam()], "calib_save_map " + f + ".emp"}
                     : QStringList{area, execs[GetParam()], "saveDataCfg_save_as_tiff",
                                   "save_data " + f + ".tif", "select_disp_image 3",
                                   "save_image " + f + ".png"};
    };
    const auto saved = [&](const QString &name) {
        return QDir(files.dir()).entryList({name + "*"}, QDir::Files).size();
    };
    ASSERT_TRUE(batch.runs(tile("0 0 4 4", "tileA")));
    ASSERT_GT(saved("tileA"), 0) << batch.log().toStdString();
    // The analysis under the pointer: its answer reaches the window before the
    // next run is refused, the rest of what the worker sends for it after; the
    // pointer's next spectrum waits for the worker meanwhile.
    const quint64 asked = an->currentRequestId();
    std::unique_ptr<HeldWorker> held;
    if (elems)
        held.reset(new HeldWorker(an->analysisWorker(), &AnalyzeProc::elemsAnswered, asked));
    else if (id == EX_analyzer_exec_LCF)
        held.reset(new HeldWorker(an->analysisWorker(), &AnalyzeProc::fitAnswered, asked));
    ASSERT_TRUE(batch.runs({"move_position 3 2"}));
    ASSERT_TRUE(!held || waitFor([&] { return held->answerDelivered(); }));
    ASSERT_TRUE(!elems || numbersIn(an->elems[0], {"DMuT", "Ratio"}) == 2);
    ASSERT_TRUE(!held || batch.runs({"move_position 2 1"}));
    const auto fitNumbers = [&] {
        return numbersIn(an->refs[0], {"R", "T"}) + numbersIn(an, {"DispZansa", "DispDEdge"});
    };

    QList<int> done;
    QObject::connect(&body, &Body::finishBatchExec, &body, [&done](int i) { done << i; });
    ASSERT_TRUE(batch.runs(tile("40 0 44 4", "tileB")));
    // Twice: a spectrum that waited is asked for once the worker is free.
    ASSERT_TRUE(!held || (held->settle() && held->settle()));
    const QString why = "The analysis area lies outside the image";
    EXPECT_EQ(saved("tileB"), 0);
    EXPECT_EQ(batch.log().split('\n').count(why), 1) << batch.log().toStdString();
    EXPECT_EQ(batch.log().count("nothing is saved: " + why), calib ? 1 : 2);
    QWidget *window = calib ? static_cast<QWidget *>(body.calibrationWindow()) : an;
    EXPECT_EQ(window->findChild<QLabel *>(notes[GetParam()])->text().toStdString(), why.toStdString());
    EXPECT_EQ(done.count(id), 1);
    EXPECT_TRUE(!elems || numbersIn(an->elems[0], {"DMuT", "Ratio"}) == 0);
    EXPECT_TRUE(id != EX_analyzer_exec_LCF || fitNumbers() == 0);
    EXPECT_TRUE(!calib || numbersIn(window, {"DEMin", "DEMax", "DEAvr", "DESigma"}) == 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, RefusedTile, ::testing::Range(0, 4));

// The texts of the line edits (children of w, when there is one) named.
QStringList textsIn(const QWidget *w, const QStringList &names)
{
    QStringList texts;
    for (const QString &name : names) {
        const QLineEdit *edit = w ? w->findChild<QLineEdit *>(name) : nullptr;
        texts << (edit ? edit->text() : "no " + name);
    }
    return texts;
}

// A run refused because no I1 image is loaded, or because a stack it reads
// was cut short for memory, changes nothing: its maps (the energy-shift map
// read from a file too) stay drawn and are saved as before, the fields keep
// their numbers, one line says why, and the command completes once.
class RefusedWithoutI1 : public ::testing::TestWithParam<int>
{
};

TEST_P(RefusedWithoutI1, KeepsEveryMap)
{
    const int id = ids[GetParam()];
    const bool calib = id == EX_calib_exec;
    Body body;
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    Analyzer *an = body.analysisWindow();
    ASSERT_NO_FATAL_FAILURE(
        loadMix(body, batch, files, QStringList(setUps[GetParam()]) << "saveDataCfg_save_as_text"));
    const auto save = [&](const QString &name) {
        return calib ? "calib_save_map " + files.path(name + ".emp") : "save_data " + files.path(name);
    };
    ASSERT_TRUE(batch.runs({"move_position 3 2", execs[GetParam()], save("made")}));
    // An I0 stack the load cut short for memory refuses the run alike while
    // Use I0 is checked.
    LoadTiff *i0 = body.i0LoadWorker();
    QMetaObject::invokeMethod(i0, [i0] { i0->setMemoryLimit(1); }, Qt::BlockingQueuedConnection);
    const QString i0File = files.write("i0.tif", ImageFixtures::tiff(W, H, QVector<quint16>(W * H, 9)));
    ASSERT_TRUE(batch.runs({"Use_I0 1", "load_I0_files NEW " + i0File, execs[GetParam()],
                            save("short"), "Use_I0 0"}));
    const QString lacks = "The I0 stack is incomplete: 1 of 1 images were left out (memory)";
    EXPECT_EQ(batch.log().split('\n').count(lacks), 1) << batch.log().toStdString();
    EXPECT_EQ(files.savedMap("short"), files.savedMap("made"));
    QStringList clear{"clear_I1_files", QString("select_disp_image %1").arg(calib ? 2 : 3)};
    if (calib)
        clear << "calib_clear_map" << "calib_load_map " + files.path("made.emp") << save("loaded");
    ASSERT_TRUE(batch.runs(clear));
    const QStringList before = files.savedMap(calib ? "loaded" : "made");
    ASSERT_GT(before.size(), H) << before.join('\n').toStdString();
    QWidget *window = calib ? static_cast<QWidget *>(body.calibrationWindow()) : an;
    const auto fields = [&] {
        return calib ? textsIn(window, {"DEMin", "DEMax", "DEAvr", "DESigma"})
                     : textsIn(an->refs[0], {"R", "T"}) + textsIn(an, {"DispZansa", "DispDEdge"})
                           + textsIn(an->elems.value(0), {"DMuT", "Ratio"});
    };
    const QStringList shown = fields();
    body.show();
    body.imageView()->grab();
    ASSERT_TRUE(body.imageView()->showsImage());

    QList<int> done;
    QObject::connect(&body, &Body::finishBatchExec, &body, [&done](int i) { done << i; });
    ASSERT_TRUE(batch.runs({execs[GetParam()], save("after")}));
    const QString why = "No I1 image is loaded";
    EXPECT_EQ(batch.log().split('\n').count(why), 1) << batch.log().toStdString();
    EXPECT_EQ(window->findChild<QLabel *>(notes[GetParam()])->text().toStdString(), why.toStdString());
    EXPECT_EQ(done.count(id), 1);
    EXPECT_TRUE(files.savedMap("after") == before) << files.savedMap("after").join('\n').toStdString();
    EXPECT_EQ(fields(), shown);
    body.imageView()->grab();
    EXPECT_TRUE(body.imageView()->showsImage());
}

INSTANTIATE_TEST_SUITE_P(Runs, RefusedWithoutI1, ::testing::Range(0, 4));


// After an element run refused off the image, a new correlation threshold
// writes nothing into the correlation maps: their saves refuse with the
// run's reason.
TEST(ExecNoFit, CorrelationThresholdWritesNoEmptiedMap)
{
    Body body;
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    ASSERT_NO_FATAL_FAILURE(loadMix(body, batch, files, setUps[1]));
    const auto saves = [&](const QString &name) {
        return QStringList{"saveDataCfg_save_as_text", "saveDataCfg_text_as_vals",
                           "analyzer_elems_select_disp_mode 2",
                           "save_data " + files.path(name + "cor"), "analyzer_elems_select_disp_mode 3",
                           "save_data " + files.path(name + "th")};
    };
    ASSERT_TRUE(batch.runs(QStringList{"select_region 40 0 50 4", "analyzer_exec_elems",
                                       "analyzer_elems_set_corr_th 0.8"}
                           << saves("off")));
    const QString why = "The analysis area lies outside the image";
    EXPECT_EQ(batch.log().count("nothing is saved: " + why), 2) << batch.log().toStdString();
    EXPECT_EQ(QDir(files.dir()).entryList({"off*"}, QDir::Files).size(), 0);
}

// The lines of a stack cut short (beside each Analyze button and Exec
// Calib., and the saves' reasons) go once it is cleared (0; 2 in Japanese)
// or a NEW load replaces it (1): those of before stand again.
class CutShortStack : public ::testing::TestWithParam<int>
{
};

TEST_P(CutShortStack, ItsLinesGoWithIt)
{
    QTranslator own;
    const std::shared_ptr<void> english(nullptr, [&own](void *) {
        QCoreApplication::removeTranslator(&own);
        qDeleteAll(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly));
    });
    ASSERT_TRUE(GetParam() != 2 || installTranslation(&own));
    const auto tr = [](const char *text) { return QCoreApplication::translate("Body", text); };
    Body body;
    TestFiles files;
    BatchWindow batch(body.batchCtrl());
    const auto notes = [&] {
        QStringList lines;
        for (const char *name : {"RunNote", "ElemsRunNote", "RARunNote"})
            lines << body.analysisWindow()->findChild<QLabel *>(name)->text();
        return (lines << body.calibrationWindow()->findChild<QLabel *>("RunNote")->text()).join('|');
    };
    // What the saves of row 0's map and of the energy-shift map log.
    const auto saves = [&] {
        const int from = batch.log().size();
        EXPECT_TRUE(batch.runs({"save_data " + files.path("x.dat"), "calib_save_map " + files.path("x.emp")}));
        return batch.log().mid(from).split('\n').filter("nothing is saved: ").join('|');
    };
    ASSERT_NO_FATAL_FAILURE(loadMix(body, batch, files, {"saveDataCfg_save_as_text", "analyzer_select_image 0"}));
    ASSERT_TRUE(batch.runs({"select_region 40 0 44 4", "analyzer_exec_LCF"}));
    LoadTiff *i1 = body.i1LoadWorker();
    const auto memory = [i1](qint64 bytes) {
        QMetaObject::invokeMethod(i1, [i1, bytes] { i1->setMemoryLimit(bytes); }, Qt::BlockingQueuedConnection);
    };
    memory(1);
    const QString load = "load_I1_files NEW " + files.write("i1.tif", ImageFixtures::tiff(W, H, QVector<quint16>(W * H, 9)));
    ASSERT_TRUE(batch.runs({load, execs[0], execs[1], execs[2], execs[3]}));
    const QString lacks = tr("The %1 stack is incomplete: %2 of %3 images were left out (memory)").arg("I1", "1", "1");
    EXPECT_EQ(notes(), QString("%1|%1|%1|%1").arg(lacks));
    EXPECT_EQ(saves(), QString("saveData: nothing is saved: %1|saveEMap: nothing is saved: %1").arg(lacks));
    body.show();
    body.findChild<QPushButton *>("SaveData")->click();
    memory(0);
    ASSERT_TRUE(batch.runs({GetParam() == 1 ? load : "clear_I1_files"}));
    const QString off = tr("The analysis area lies outside the image");
    EXPECT_EQ(notes(), off + "|||");
    EXPECT_EQ(body.findChild<QLabel *>("SaveReason")->text(), off);
    EXPECT_EQ(saves(), "saveData: nothing is saved: " + off + "|saveEMap: nothing is saved: "
                           + tr("No energy-shift map: calibrate or load one."));
    // A whole stack's map: the line of its run, the others' as they were.
    ASSERT_TRUE(batch.runs({load, "select_region 0 0 6 4", "analyzer_exec_elems"}));
    const QString all = QCoreApplication::translate("RunFailures", "%1 of %2 boxes had no fit: %3");
    EXPECT_EQ(notes(), off + "|" + all.arg("24", "24", tr("Element Analysis not chosen")) + "||");
}

INSTANTIATE_TEST_SUITE_P(Ends, CutShortStack, ::testing::Range(0, 3));

} // namespace

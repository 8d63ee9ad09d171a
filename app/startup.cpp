#include "app/startup.h"

#include <QDebug>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/cfg.h"
#include "core/cgroupmemory.h"
#include "analysis/analysisrequest.h"
#include "analysis/analyzeproc.h"
#include "analysis/elemsanswer.h"
#include "analysis/fitanswer.h"
#include "batch/batchcmdtables.h"
#include "calibration/empheader.h"
#include "batch/cmdline.h"
#include "batch/ui/batchctrl.h"
#include "core/colorscale.h"
#include "core/globals.h"
#include "core/physicaltables.h"
#include "core/xafsspectrum.h"
#include "imagedata/analyzecond.h"
#include "imagedata/errpoints.h"
#include "imagedata/errpointssnapshot.h"
#include "imagedata/tiffdata.h"
#include "core/outofmemory.h"
#include "core/procfile.h"

#include <algorithm>
#include <memory>
#include <sys/resource.h>

QString chooseConfigFile(const Cfg &store, const QString &appDir)
{
    QString file = QFileInfo(appDir + "/config.cfg").canonicalFilePath();
    if (store.keys.contains("-c"))
        file = store.value("-c", file);
    if (store.keys.contains("-config"))
        file = store.value("-config", file);
    return file;
}

void applyStartupSettings(const Cfg &store)
{
    dataRoot = store.value("DataRoot", dataRoot);
    if (store.keys.contains("-d"))
        dataRoot = store.value("-d", dataRoot);
    batchRoot = store.value("BatchRoot", batchRoot);
    if (store.keys.contains("-br"))
        batchRoot = store.value("-br", batchRoot);
    showAnalyzer2Button =
        store.value("ShowAnalyzer2Button", showAnalyzer2Button ? "1" : "0").toInt(nullptr, 10) == 1;
    if (store.keys.contains("-showA2B"))
        showAnalyzer2Button = store.value("-showA2B", "0").toInt(nullptr, 10) == 1;

    qDebug() << "show analyzer 2" << showAnalyzer2Button;
    qDebug() << "Keys of Cfg::" << store.keys;
    qDebug() << store.keys.contains("ShowAnalyzer2Button") << store.value("ShowAnalyzer2Button", "");
}

StartupOptions startupOptions(const Cfg &store)
{
    StartupOptions o;
    o.noTranslation = store.keys.contains("-e");
    o.execBatch = store.keys.contains("-x");
    o.batchFileNamed = store.keys.contains("-b");
    o.batchFile = o.batchFileNamed ? store.value("-b", "") : QStringLiteral("batchFile.bat");
    o.execValue = o.execBatch ? store.value("-x", "") : QString();
    return o;
}

bool StartupOptions::loadsBatchFile() const
{
    if (batchFile.isEmpty())
        return false;
    return batchFileNamed || QFileInfo::exists(batchFile);
}

bool installTranslation(QTranslator *own)
{
    if (!own->load(":Vantoscope_ja_JP", QCoreApplication::applicationDirPath()))
        return false;
    QCoreApplication::installTranslator(own);
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (qt->load("qtbase_ja", QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return true;
}

static void registerAppResources()
{
    Q_INIT_RESOURCE(translations);
}

void registerMetaTypes()
{
    qRegisterMetaType<CmdLine>("CmdLine");
    qRegisterMetaType<EX_CMD_ID>("EX_CMD_ID");
    qRegisterMetaType<XafsSpectrum>("XafsSpectrum");
    qRegisterMetaType<SuggestElm>("SuggestElm");
    qRegisterMetaType<ColorScale>("ColorScale");
    qRegisterMetaType<TiffData *>("TiffData*");
    qRegisterMetaType<ErrPoints *>("ErrPoints*");
    qRegisterMetaType<ErrPoints *>("ErrPoints");
    qRegisterMetaType<ErrPointsSnapshot>("ErrPointsSnapshot");
    qRegisterMetaType<AnalyzeCond>("AnalyzeCond");
    qRegisterMetaType<XafsSpectrum *>("XafsSpectrum*");
    qRegisterMetaType<QVector<double> *>("QVector<double>*");
    qRegisterMetaType<QVector<LCFReference *>>("QVector<LCFReference*>");
    qRegisterMetaType<QVector<LCFReference *>>("QVector<LCFReferencd*>");
    qRegisterMetaType<QVector<ElemCtrl *>>("QVector<ElemCtrl*>");
    qRegisterMetaType<const AElemsConds *>("const AElemsConds*");
    qRegisterMetaType<AElemsConds *>("AElemsConds*");
    qRegisterMetaType<AnalysisRequest>("AnalysisRequest");
    qRegisterMetaType<FitAnswer>("FitAnswer");
    qRegisterMetaType<EMPHeader>("EMPHeader");
    qRegisterMetaType<ElemsAnswer>("ElemsAnswer");
}

void initApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initGlobals();
    // Found here, the group's room is read later without an allocation.
    CgroupMemory::ofProcess();
    registerAppResources();
    initBatchCmdTables();
    if (!loadVictoreenTable())
        qDebug() << "The Victoreen table could not be loaded";
    registerMetaTypes();
}

namespace {

// name as a shell takes it as one word: in single quotes where it holds
// anything but letters, digits and _-./:@%+=,
QString shellWord(const QString &name)
{
    const bool plain = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || QStringLiteral("_-./:@%+=,").contains(c);
    });
    if (plain)
        return name;
    QString quoted = name;
    quoted.replace('\'', QLatin1String("'\\''"));
    return '\'' + quoted + '\'';
}

} // namespace

QString execValueLine(const QString &value)
{
    return QCoreApplication::translate("Startup", "-x takes no file: %1 is not run (\"-b %2 -x\" runs it)")
        .arg(value, shellWord(value));
}

QString emptyBatchFileLine()
{
    return QCoreApplication::translate("Startup", "-b needs a file name: no batch file is loaded or run");
}

bool isHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

namespace {

// A headless "-x" run can be neither watched nor closed: once the interpreter
// has no run left, the program ends with exit status 1 if the last run was
// given up by its bounds or the batch file could not be read, and with 0 once
// the batch file's run has ended without quitting.
// The first end decides the exit status.
void exitWhenHeadlessRunEnds(BatchCtrl *batch, bool fileRefused)
{
    auto ending = std::make_shared<bool>(false);
    QObject::connect(batch, &BatchCtrl::runsEnded, batch, [fileRefused, ending](bool givenUp) {
        if ((!givenUp && !fileRefused) || *ending)
            return;
        *ending = true;
        qDebug() << (givenUp ? "The batch run was given up" : "The batch file could not be read")
                 << "and no screen can show it: the program ends";
        QCoreApplication::exit(1);
    });
    QObject::connect(batch, &BatchCtrl::editorRunsEnded, batch, [ending](bool givenUp) {
        if (givenUp || *ending)
            return;
        *ending = true;
        qDebug() << "The batch run has ended and no screen can show the program: it ends";
        QCoreApplication::exit(0);
    });
}

} // namespace

void startBatch(BatchCtrl *batch, const StartupOptions &options)
{
    bool fileRefused = false;
    if (options.loadsBatchFile())
        fileRefused = !batch->setBatchFile(options.batchFile);
    // "-b" without a name is refused as a file that cannot be read.
    if (options.batchFileNamed && options.batchFile.isEmpty() && options.execValue.isEmpty()) {
        fileRefused = true;
        qDebug().noquote() << emptyBatchFileLine();
        batch->Log(emptyBatchFileLine());
        batch->showLog();
    }
    if (!options.execValue.isEmpty()) {
        batch->Log(execValueLine(options.execValue));
        batch->showLog();
        return;
    }
    if (options.execBatch) {
        if (isHeadless())
            exitWhenHeadlessRunEnds(batch, fileRefused);
        batch->execBatchSlot();
    }
}

namespace {

// Room the program takes from its start to a small batch run, beyond what is
// mapped when main begins: its heap and that of Qt (fonts, the forms, the
// platform plugin) with the stacks and allocator arenas of the threads
// started at rest, with a margin. Below it Qt's own allocations fail where
// no code of the program can end the work alone (drawing without its
// buffers, a wait that never ends).
const qint64 StartDataBytes = qint64(24) << 20;
const qint64 StartAddressBytes = qint64(384) << 20;

} // namespace

void checkRoomToStart() noexcept
{
    const qint64 data = bytesLeftUnder(RLIMIT_DATA, procBytes("/proc/self/status", "VmData"));
    const qint64 address = bytesLeftUnder(RLIMIT_AS, procBytes("/proc/self/status", "VmSize"));
    if ((data >= 0 && data < StartDataBytes) || (address >= 0 && address < StartAddressBytes))
        endBeforeStart();
}

#include "app/startup.h"

#include <QDebug>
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

#include <cstdio>
#include <dlfcn.h>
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
    return o;
}

bool StartupOptions::loadsBatchFile() const
{
    if (batchFile.isEmpty())
        return false;
    return batchFileNamed || QFileInfo::exists(batchFile);
}

namespace {

// Whether the X server DISPLAY names accepts a connection, asked through
// libxcb as Qt's own platform asks it; taken as yes where the library is
// missing, and Qt then judges.
bool xDisplayOpens()
{
    void *xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return true;
    using Connect = void *(*)(const char *, int *);
    using Check = int (*)(void *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<Check>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool opens = true;
    if (connect && hasError && disconnect) {
        void *c = connect(nullptr, nullptr);
        opens = hasError(c) == 0;
        disconnect(c);
    }
    dlclose(xcb);
    return opens;
}

} // namespace

bool chooseScreen(const Cfg &store)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || store.keys.contains("-platform")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && xDisplayOpens())
        return true;
    if (startupOptions(store).execBatch) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    std::fputs("No display: the program needs a display, or -x to run its batch without one\n", stderr);
    return false;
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

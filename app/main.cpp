#include <QApplication>
#include <QDebug>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <exception>
#include <new>

#include "batch/ui/batchctrl.h"
#include "core/cfg.h"
#include "core/globals.h"
#include "core/outofmemory.h"
#include "core/ownallocation.h"
#include "app/screenchoice.h"
#include "app/startup.h"
#include "mainwindow/body.h"
#include "variant/variant.h"

// An exception nothing caught: memory that ran short ends the program with
// its line (as too little to start, before it has started).
static void endWithoutMemory()
{
    try {
        if (std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
        endForLackOfMemory();
    } catch (...) {
    }
    std::abort();
}

int main(int argc, char **argv)
{
    std::set_terminate(endWithoutMemory);
    checkRoomToStart();
    // Memory short outside the program's own allocations ends it where it
    // ran short, before anything unwinds through Qt's code.
    OwnAllocation::installFailureHandlers();
    // GLib's event loop aborts the program where an allocation of its own
    // fails; under Qt's own loop the program ends with its line. Qt takes
    // an empty value as unset.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
#if VANTOSCOPE_CLASSIC
    Variant::setClassic(true);
#endif
    tuneAllocator();
    initApplication();
    cfg.init(argc, argv, QString(), QStringList());
    if (!chooseScreen(cfg, argc, argv))
        return 1;

    QApplication *app = new QApplication(argc, argv);
    QTranslator *translator = new QTranslator();
    QApplication::setStyle("Fusion");
    qDebug() << QCoreApplication::applicationDirPath();

    const QString cfgFile = chooseConfigFile(cfg, QCoreApplication::applicationDirPath());
    qDebug() << "cfg file" << cfgFile;
    cfg.readFile(cfgFile);
    applyStartupSettings(cfg);

    const StartupOptions options = startupOptions(cfg);
    if (!options.noTranslation)
        installTranslation(translator);
    // Headless, a start that runs nothing ends at once, before the main window
    // would run the configuration file's batch lines.
    if (!options.execValue.isEmpty() && isHeadless()) {
        std::fputs(qPrintable(execValueLine(options.execValue) + '\n'), stderr);
        delete translator;
        delete app;
        return 1;
    }

    Body *body = new Body();
    QObject::connect(body, SIGNAL(finishing()), app, SLOT(closeAllWindows()));
    body->show();
    startBatch(body->batchCtrl(), options);

    programStarted();
    const int result = app->exec();
    delete body;
    delete translator;
    delete app;
    return result;
}

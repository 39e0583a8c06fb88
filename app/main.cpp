#include "app/NxAppLogging.h"
#include "app/NxCheckCommand.h"
#include "app/NxCommandLine.h"
#include "app/NxDirViewerGt.h"
#include "app/NxDisplayGuard.h"
#include "app/NxExportCommand.h"
#include "app/NxFirstPaintTrace.h"
#include "app/NxProposeCommand.h"
#include "app/NxTranslations.h"
#include "app/NxTrainingCommand.h"
#include "nxcore/NxAllocator.h"
#include "view/NxViewPortGt.h"

#include <QApplication>
#include <QString>

int main(int argc, char **argv)
{
    // The batch commands run without a window, on machines without a display too.
    if (mrk::NxExportCommand::requested(argc, argv))
        return mrk::NxExportCommand::run(argc, argv);
    if (mrk::NxCheckCommand::requested(argc, argv))
        return mrk::NxCheckCommand::run(argc, argv);
    if (mrk::NxProposeCommand::requested(argc, argv))
        return mrk::NxProposeCommand::run(argc, argv);
    if (mrk::NxTrainingCommand::requested(argc, argv))
        return mrk::NxTrainingCommand::run(argc, argv);

    // File names after "--" never reach Qt's option parsing. --help,
    // --version, a mistyped option and a missing display are answered here,
    // before anything waits for a window.
    mrk::NxCommandLine args(argc, argv);
    if (const int status = args.answer(); status >= 0)
        return status;

    // Before the loader's threads start.
    mrk::NxAllocator::configure();

    qCDebug(lcApp, "the answer: %i", 42);
    qCDebug(lcApp, "number of arguments: %i", argc);
    for (int i = 0; i < argc; ++i)
        qCDebug(lcApp, "%s", argv[i]);

    mrk::NxDisplayGuard displayGuard;
    QApplication app(args.qtArgc(), args.qtArgv());
    displayGuard.release();
    mrk::NxTranslations::install();

    // The window shows itself once it is completely built; the first file
    // (only the first one is opened) is read meanwhile, so that its page is
    // ready about when the window is.
    mrk::NxDirViewerGt window(nullptr, Qt::WindowFlags(), args.imagePath());
    mrk::NxFirstPaintTrace::watch(window.gtView());

    return app.exec();
}

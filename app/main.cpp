#include "app/NxCommandLine.h"
#include "app/NxAppLogging.h"
#include "app/NxDirViewerGt.h"
#include "app/NxExportCommand.h"
#include "app/NxProposeCommand.h"
#include "nxcore/NxAllocator.h"
#include "propose/NxPrintedFinder.h"
#include "view/NxViewPortGt.h"

#include <QApplication>
#include <QFileInfo>
#include <QString>

int main(int argc, char **argv)
{
    mrk::NxPrintedFinder::limitThreads(argv);

    // Exports run without a window, on machines without a display too.
    if (mrk::NxExportCommand::requested(argc, argv))
        return mrk::NxExportCommand::run(argc, argv);
    if (mrk::NxProposeCommand::requested(argc, argv))
        return mrk::NxProposeCommand::run(argc, argv);

    // Before the loader's threads start.
    mrk::NxAllocator::configure();

    qCDebug(lcApp, "the answer: %i", 42);
    qCDebug(lcApp, "number of arguments: %i", argc);
    for (int i = 0; i < argc; ++i)
        qCDebug(lcApp, "%s", argv[i]);

    // File names after "--" never reach Qt's option parsing.
    mrk::NxCommandLine args(argc, argv);
    QApplication app(args.qtArgc(), args.qtArgv());

    // The window shows itself once it is completely built.
    mrk::NxDirViewerGt window(nullptr, Qt::WindowFlags());

    // Only the first file is opened; the image arrives from the loader
    // thread after the window is visible.
    const QString image = args.imagePath();
    if (!image.isEmpty()) {
        if (mrk::NxViewPortGt *view = window.gtView())
            view->loadFile(QFileInfo(image), true);
    }

    return app.exec();
}

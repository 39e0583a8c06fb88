#include "app/NxAppLogging.h"
#include "app/NxDirViewerGt.h"
#include "app/NxExportCommand.h"
#include "view/NxViewPortGt.h"

#include <QApplication>
#include <QFileInfo>
#include <QString>

int main(int argc, char **argv)
{
    // Exports run without a window, on machines without a display too.
    if (mrk::NxExportCommand::requested(argc, argv))
        return mrk::NxExportCommand::run(argc, argv);

    qCDebug(lcApp, "the answer: %i", 42);
    qCDebug(lcApp, "number of arguments: %i", argc);
    for (int i = 0; i < argc; ++i)
        qCDebug(lcApp, "%s", argv[i]);

    QApplication app(argc, argv);

    // The window shows itself once it is completely built.
    mrk::NxDirViewerGt window(nullptr, Qt::WindowFlags());

    // Only the first argument is opened; the image arrives from the loader
    // thread after the window is visible.
    if (argc > 1) {
        const QFileInfo file(QString::fromLocal8Bit(argv[1]));
        if (mrk::NxViewPortGt *view = window.gtView())
            view->loadFile(file, true);
    }

    return app.exec();
}

#include "app/NxDirViewerGt.h"
#include "app/NxExportCommand.h"
#include "view/NxViewPortGt.h"

#include <QApplication>
#include <QFileInfo>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    // Exports run without a window, on machines without a display too.
    if (mrk::NxExportCommand::requested(argc, argv))
        return mrk::NxExportCommand::run(argc, argv);

    std::printf("the answer: %i\n", 42);
    std::printf("number of arguments: %i\n", argc);
    for (int i = 0; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    std::fflush(stdout);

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

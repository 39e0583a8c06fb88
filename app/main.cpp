#include "app/NxDirViewer.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    std::printf("the answer: %i\n", 42);
    std::printf("number of arguments: %i\n", argc);
    for (int i = 0; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    std::fflush(stdout);

    QApplication app(argc, argv);

    mrk::NxDirViewer window(nullptr, Qt::WindowFlags());
    // Stands in for the image view until the window builds one itself.
    window.setCentralWidget(new QWidget(&window));
    window.init();
    window.show();

    // The first argument is the image to open; the view loads it once there is one.

    return app.exec();
}

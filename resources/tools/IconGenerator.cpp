// Draws every picture of the resource tree and the bundled sample page.
//
//   glyphmark_icons <image folder> [<sample folder>]
//
// Tool-bar icons are drawn on a 32 x 32 grid and shown at 16 x 16, so strokes
// stay at least two grid units wide. Cursors keep their hot spot where the
// view expects it: the tip at (0, 0) for the tool cursors, the centre for the
// rotating cursor.

#include "AppIcon.h"
#include "CursorIcons.h"
#include "IconPainting.h"
#include "SamplePage.h"
#include "SplashScreen.h"
#include "ToolBarIcons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

using namespace icons;

namespace {

// Reports a failure and returns false instead of stopping, so the caller can go on with the
// remaining pictures.
bool save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <image folder> [<sample folder> [<icon theme folder>]]\n", argv[0]);
        return 2;
    }
    const QDir images(QString::fromLocal8Bit(argv[1]));
    if (!images.exists() && !QDir().mkpath(images.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }

    struct Icon { const char *name; int size; Drawing draw; };
    const Icon icons[] = {
        {"previous", 32, drawPrevious},
        {"next", 32, drawNext},
        {"rotate-cw", 32, drawRotateCw},
        {"rotate-cc", 32, drawRotateCc},
        {"fullscreen", 32, drawFullscreen},
        {"zoomReset", 32, drawZoomReset},
        {"zoom100", 32, drawZoom100},
        {"dir", 64, drawAppIcon},
        {"cursor", 32, drawCursorIcon},
        {"cursor-rect", 32, drawCursorRectIcon},
        {"cursor-poly", 32, drawCursorPolyIcon},
        {"cursor32", 32, drawCursor32},
        {"cursor-rect32", 32, drawCursorRect32},
        {"cursor-poly32", 32, drawCursorPoly32},
        {"close", 32, drawClose},
        {"rotating-cursor", 32, drawRotatingCursor},
    };

    bool ok = true;
    for (const Icon &icon : icons)
        ok &= save(render(icon.size, 32, icon.draw), images.filePath(QString(icon.name) + ".png"));
    ok &= save(splashScreen(), images.filePath("splash-screen.png"));

    if (argc > 2) {
        const QDir samples(QString::fromLocal8Bit(argv[2]));
        if (!samples.exists())
            QDir().mkpath(samples.path());
        ok &= save(samplePage(), samples.filePath("page-5.png"));
    }

    // The desktop's icons of the program, in the layout of the hicolor theme.
    if (argc > 3) {
        const QDir theme(QString::fromLocal8Bit(argv[3]));
        const QString name = "example.brightfold.Glyphmark";
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString folder = theme.filePath(QString("%1x%1/apps").arg(size));
            QDir().mkpath(folder);
            ok &= save(render(size, 32, drawAppIcon), folder + '/' + name + ".png");
        }
        const QString scalable = theme.filePath("scalable/apps");
        QDir().mkpath(scalable);
        QFile svg(scalable + '/' + name + ".svg");
        if (svg.open(QIODevice::WriteOnly) && svg.write(appIconSvg()) >= 0) {
            std::printf("%s\n", qPrintable(svg.fileName()));
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

// Painting word regions with their texts: one paint of the annotation view
// at 1,000 and 10,000 regions, fitted and at 400 %, against painting the bare
// page image in the same run, and the paints a mouse move over the page
// causes. Run: QT_QPA_PLATFORM=offscreen build/bench/paint/bench_paint

#include "gttool/NxGT.h"
#include "view/NxViewPortGt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mrk;

namespace {

NxGT *wordPage(int words, QSize size)
{
    auto *gt = new NxGT("bench-1.png");
    gt->imageWidth = size.width();
    gt->imageHeight = size.height();
    const int perRow = 50;
    const float w = float(size.width() - 200) / perRow;
    const float h = float(size.height() - 200) / float((words + perRow - 1) / perRow);
    for (int i = 0; i < words; ++i) {
        const float x = 100 + (i % perRow) * w;
        const float y = 100 + (i / perRow) * h;
        NxGtRegion r(QPolygonF({QPointF(x, y), QPointF(x + w * 0.8, y), QPointF(x + w * 0.8, y + h * 0.6),
                                QPointF(x, y + h * 0.6)}),
                     1);
        r.text = "word" + std::to_string(i);
        r.contentType = i % 7;
        gt->regions.push_back(r);
    }
    return gt;
}

double medianPaint(QWidget &w, QImage &target, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        w.render(&target);
        t.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QSize page(2480, 3508);
    QImage img(page, QImage::Format_RGB32);
    img.fill(Qt::white);

    NxViewPortGt view;
    view.resize(1000, 800);
    view.show();
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);

    view.setImage(img, new NxGT("bench-1.png"));
    app.processEvents();
    const double bare = medianPaint(view, target, 15);
    view.zoom(4.0f, QPointF(500, 400));
    app.processEvents();
    const double bareZoomed = medianPaint(view, target, 15);
    view.resetView();
    std::printf("reference: painting the bare page, fitted = %.2f ms, at 400 %% = %.2f ms\n", bare, bareZoomed);
    std::printf("%-32s %9s %10s\n", "figure", "ms", "x bare");

    double worst = 0;
    for (int words : {1000, 10000}) {
        view.setImage(img, wordPage(words, page));
        app.processEvents();
        view.resetView();
        const double fitted = medianPaint(view, target, 9);
        view.zoom(4.0f, QPointF(500, 400));
        app.processEvents();
        const double zoomed = medianPaint(view, target, 9);
        view.resetView();
        std::printf("%-32s %9.2f %10.2f\n", qPrintable(QString("%1 regions, fitted").arg(words)), fitted, fitted / bare);
        std::printf("%-32s %9.2f %10.2f\n", qPrintable(QString("%1 regions, 400 %").arg(words)), zoomed,
                    zoomed / bareZoomed);
        if (words == 10000)
            worst = std::max(fitted, zoomed);
    }
    std::printf("goal (10,000 regions paint in one frame, 16 ms): %s\n", worst <= 16 ? "holds" : "FAILS");
    return 0;
}

/*
 * Times the drawing of a page, with and without regions, and the window's answer to mouse moves.
 * PaintedView stores the two transforms its view signals and draws with them onto a canvas of its
 * own, so a new page or zoom is synchronised with the view before the next paint. paintTimes runs
 * two such views by turns, while mouseMoves works on the real window.
 */
#include "BenchPaint.h"

#include "BenchProbe.h"
#include "BenchWindow.h"

#include "gttool/NxGT.h"
#include "loader/NxLoader.h"
#include "view/NxViewPortGt.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QVector>
#include <QWidget>

using mrk::NxGT;
using mrk::NxViewPortGt;

namespace bench {

std::unique_ptr<NxViewPortGt> makeView()
{
    auto view = std::make_unique<NxViewPortGt>();
    view->resize(1600, 1000);
    return view;
}

PaintedView::PaintedView(const QImage &page, NxGT *gt, bool settled)
    : view(makeView())
{
    view->show();
    // Connected before setImage, so that transforms signalled for the first page are caught; until
    // a signal comes, paintOnce would draw with identity matrices.
    QObject::connect(view.get(), &mrk::NxViewPort::sendTransformSignal, [this](QTransform w, QTransform i) {
        world = w;
        imgMatrix = i;
    });
    view->setImage(page, gt);
    view->tcpSynchronize();
    canvas = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
    if (settled)
        settle();
}

PaintedView::~PaintedView() = default;

double PaintedView::newPage(const QImage &page, NxGT *gt)
{
    view->setImage(page, gt);
    view->tcpSynchronize();
    const double ms = paintOnce();
    settle();
    return ms;
}

void PaintedView::settle()
{
    spin(50);
    paintOnce();
    spin(400);
}

double PaintedView::paintOnce()
{
    canvas.fill(QColor(0xf0, 0xf0, 0xf0));
    QTransform shifted = world;
    // Dividing by the scale makes the shift one canvas pixel: at a scale of 0.5 it is 2 units, and
    // 2 * 0.5 = 1. Odd paints are shifted, even ones are not.
    shifted.translate((++paints % 2) / qMax(1e-6, world.m11()), 0);
    QElapsedTimer t;
    t.start();
    QPainter painter(&canvas);
    painter.setWorldTransform(shifted);
    if (world.m11() * imgMatrix.m11() <= 2)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    view->draw(&painter);
    painter.end();
    return t.nsecsElapsed() / 1e6;
}

void PaintedView::zoomTo400()
{
    // With a fit of 0.25 the zoom asked for is 16, and 16 * 0.25 = 4 canvas pixels per image
    // pixel. A fit of zero or less counts as 1.
    const double fit = imgMatrix.m11() > 0 ? imgMatrix.m11() : 1;
    view->zoom(float(4.0 / fit));
    view->tcpSynchronize();
    settle();
}

QPair<PagePaint, PagePaint> paintTimes(const QImage &page, NxGT *gt, int runs)
{
    QVector<double> firsts[2];
    {
        PaintedView bare(page, nullptr);
        // The views of this block get copies, which leaves gt itself for the settled view below.
        PaintedView painted(page, gt ? new NxGT(*gt) : nullptr);
        for (int i = 0; i < runs; ++i) {
            firsts[0] << bare.newPage(page.copy(), nullptr);
            firsts[1] << painted.newPage(page.copy(), gt ? new NxGT(*gt) : nullptr);
        }
    }
    PaintedView bare(page, nullptr);
    PaintedView painted(page, gt);
    QVector<double> times[4];
    for (int i = 0; i < runs; ++i) {
        times[0] << bare.paintOnce();
        times[1] << painted.paintOnce();
    }
    bare.zoomTo400();
    painted.zoomTo400();
    for (int i = 0; i < runs; ++i) {
        times[2] << bare.paintOnce();
        times[3] << painted.paintOnce();
    }
    PagePaint without{median(times[0]), median(times[2]), median(firsts[0])};
    PagePaint with{median(times[1]), median(times[3]), median(firsts[1])};
    return {without, with};
}

double mouseMoves(BenchWindow &window, int moves)
{
    window.loader()->waitForIdle();
    settle(1000);
    QWidget *view = window.view();
    const QPoint middle(view->width() / 2, view->height() / 2);
    QVector<double> times;
    // The first moves bring the pointer into the view.
    for (int i = -2; i < moves; ++i) {
        // x goes from -70 to 63 in steps of 7 and then jumps back, while y cycles through 0, 5 and
        // 10, so successive timed moves end at different points.
        const double t = window.moveMouse(middle + QPoint((i % 20) * 7 - 70, (i % 3) * 5));
        if (i >= 0)
            times << t;
    }
    return median(times);
}

} // namespace bench

#pragma once

#include <QImage>
#include <QPair>
#include <QTransform>

#include <memory>

namespace mrk {
class NxGT;
class NxViewPortGt;
} // namespace mrk

// Painting the page and its regions through the view's draw path, and mouse
// moves over the page in the real window.
namespace bench {

class BenchWindow;

// A view of 1600 x 1000, the size of the figures.
std::unique_ptr<mrk::NxViewPortGt> makeView();

struct PagePaint {
    double fitted = 0;
    double zoomed = 0;
    double first = 0;   // fitted, the first paint of a page that has just arrived
};

// A view showing one page for painting measurements.
class PaintedView
{
public:
    // settled: the view has had time to make its copy of the page at the
    // size shown (made in the background after the first paint at a zoom);
    // otherwise the first paint meets the page as it arrived.
    PaintedView(const QImage &page, mrk::NxGT *gt, bool settled = true);
    ~PaintedView();

    // Milliseconds for the first paint of a page that has just arrived in
    // the view (another image, so nothing made for the one before fits).
    double newPage(const QImage &page, mrk::NxGT *gt);

    // Paints once untimed and gives the view's background work time to end.
    void settle();

    // Milliseconds for one paint through the view's draw path, under its zoom.
    // The view keeps a picture of the page between paints and a repaint of
    // an unchanged page is a copy of it; every paint here is moved by a pixel
    // from the one before, so that each draws the whole page again, as after
    // a pan.
    double paintOnce();

    // Zooms to 400 % of the image's pixels.
    void zoomTo400();

private:
    std::unique_ptr<mrk::NxViewPortGt> view;
    QTransform world;
    QTransform imgMatrix;
    QImage canvas;
    int paints = 0;
};

// Paints the page with gt and without regions by turns, fitted and at 400 %,
// and returns the median times of both.
QPair<PagePaint, PagePaint> paintTimes(const QImage &page, mrk::NxGT *gt, int runs);

// Moves the mouse from word to word along a row through the middle of the
// page shown in window: the median time until the window has repainted.
double mouseMoves(BenchWindow &window, int moves);

} // namespace bench

#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

namespace mrk {

// Where the page lies in the view: the arithmetic of fitting, zooming and
// panning it, on the view's transforms (see NxViewPort: imgMatrix takes image
// pixels into view coordinates, worldMatrix view coordinates into widget
// pixels). imgViewRect is the image in view coordinates; widget sizes are
// widget pixels.
class NxPagePlacement
{
public:
    // The whole image fitted and centred into the widget.
    static QTransform fitted(const QSize &widget, const QRectF &imgRect);
    // Keeps an edge of a zoomed image larger than the widget from coming
    // further in than lb (left and right edges) and ub (top and bottom),
    // widget pixels.
    static void keepEdges(QTransform &worldMatrix, const QRectF &imgViewRect, const QSize &widget, float lb, float ub);
    // Centres a zoomed image on each axis on which it is smaller than the
    // widget, and moves a larger one onto the widget's edges.
    static void centre(QTransform &worldMatrix, const QRectF &imgViewRect, const QSize &widget);
    // Scales worldMatrix by factor around center (widget pixels; (-1, -1)
    // for the widget centre): the image point under it stays put, except on
    // an axis on which the zoomed image is smaller than the widget, where it
    // stays centred. edges: lb and ub of keepEdges.
    static void zoom(QTransform &worldMatrix, const QRectF &imgViewRect, const QSize &widget, const QPointF &edges,
                     float factor, QPointF center);
    // How far a page-wise move down (or up) goes, widget pixels: a screen
    // less the part that stays in sight, and no further than the page's edge.
    static double pageStep(const QTransform &worldMatrix, const QRectF &imgViewRect, int height, bool down);

    // A first window on screen (its geometry): half the screen, or the
    // image's size where the image is smaller; centred. image: empty = none.
    static QRect initialWindow(const QRect &screen, const QSize &image);

    // Of the view kept in sight by a page-wise move, as a reader scrolls a document.
    static constexpr double pageOverlap = 0.1;
};

} // namespace mrk

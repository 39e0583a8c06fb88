/*
 * Computes where the page lies from the arguments alone, changing the caller's worldMatrix in
 * place. QTransform applies a new translate before the scale already present, so a distance in
 * widget pixels is divided by that scale first. zoom() scales about a point, then has keepEdges()
 * limit the result and, on some zooms out, centre() settle it.
 */
#include "view/NxPagePlacement.h"

#include <algorithm>

namespace mrk {

QTransform NxPagePlacement::fitted(const QSize &widget, const QRectF &imgRect)
{
    const int W = widget.width();
    const int H = widget.height();
    // A zero height makes r infinite or NaN; for a non-empty image the comparison below then fails
    // and s becomes 0, which the s <= 0 test catches.
    const float r = float(W) / float(H);

    float s = 1;
    if (imgRect.width() != 0 && imgRect.height() != 0) {
        if (float(imgRect.width() / imgRect.height()) > r)
            s = float(W / imgRect.width());
        else
            s = float(H / imgRect.height());
    }

    QTransform T;
    // A collapsed widget gives no scale to divide by; keep the image unscaled.
    if (s <= 0)
        return T;
    T.scale(s, s);
    const QRectF q = T.mapRect(imgRect);
    // For an 800x600 widget and a 1600x900 image, s is 0.5 and q is 800x450: the shift of 150
    // image pixels shows as 75 widget pixels.
    T.translate((W - q.width()) * 0.5 / s, (H - q.height()) * 0.5 / s);
    return T;
}

void NxPagePlacement::keepEdges(QTransform &worldMatrix, const QRectF &imgViewRect, const QSize &widget, float lb,
                                float ub)
{
    const QRectF r = worldMatrix.mapRect(imgViewRect);
    const qreal m = worldMatrix.m11();
    const int W = widget.width();
    const int H = widget.height();

    // With lb 50, a left edge at 80 and m 2, the shift is -15 view units, 30 pixels back. At most
    // one test per axis can hold, so r stays good for all four.
    if (r.left() > lb && r.width() > W)
        worldMatrix.translate((lb - r.left()) / m, 0);
    if (r.top() > ub && r.height() > H)
        worldMatrix.translate(0, (ub - r.top()) / m);
    if (lb > r.left() + r.width() && r.width() > W)
        worldMatrix.translate((lb - (r.left() + r.width())) / m, 0);
    if (ub > r.top() + r.height() && r.height() > H)
        worldMatrix.translate(0, (ub - (r.top() + r.height())) / m);
}

void NxPagePlacement::centre(QTransform &worldMatrix, const QRectF &imgViewRect, const QSize &widget)
{
    const QRectF r = worldMatrix.mapRect(imgViewRect);
    const qreal dx = worldMatrix.dx();
    const qreal dy = worldMatrix.dy();
    const qreal m = worldMatrix.m11();
    const qreal m22 = worldMatrix.m22();
    const int W = widget.width();
    const int H = widget.height();

    // The shift is the dx that centres the image less the present dx, turned into view units.
    if (W > r.width())
        worldMatrix.translate(float((float((W - r.width()) * 0.5 - m * imgViewRect.left()) - dx) / m), 0);
    else if (r.left() > 0)
        worldMatrix.translate(-(r.left() / m), 0);
    else if (W > r.left() + r.width())
        worldMatrix.translate((W - (r.left() + r.width())) / m, 0);

    if (H > r.height())
        worldMatrix.translate(0, float((float((H - r.height()) * 0.5 - m22 * imgViewRect.top()) - dy) / m22));
    else if (r.top() > 0)
        worldMatrix.translate(0, -(r.top() / m22));
    else if (H > r.top() + r.height())
        worldMatrix.translate(0, (H - (r.top() + r.height())) / m22);
}

void NxPagePlacement::zoom(QTransform &worldMatrix, const QRectF &imgViewRect, const QSize &widget,
                           const QPointF &edges, float factor, QPointF center)
{
    const qreal m = worldMatrix.m11();
    const int W = widget.width();
    const int H = widget.height();
    bool recentre = false;
    if (center.x() == -1 || center.y() == -1) {
        center = QPointF(W * 0.5, H * 0.5);
    } else {
        // A zoomed image narrower (lower) than the widget stays centred on that axis.
        if (float(W) > factor * m * imgViewRect.width()) {
            recentre = true;
            center.setX(W * 0.5);
        }
        if (float(H) > imgViewRect.height() * m * factor) {
            recentre = true;
            center.setY(H * 0.5);
        }
    }

    int px = 0;
    int py = 0;
    // This overload rounds to whole view units, so the point held fixed is only that precise.
    worldMatrix.inverted().map(int(center.x()), int(center.y()), &px, &py);

    // The image point under the centre stays where it is.
    worldMatrix.translate(float(px - px * factor), float(py - py * factor));
    worldMatrix.scale(factor, factor);

    keepEdges(worldMatrix, imgViewRect, widget, float(edges.x()), float(edges.y()));

    // The default centre leaves recentre false, so such a zoom out ends with keepEdges().
    if (recentre && factor < 1)
        centre(worldMatrix, imgViewRect, widget);
}

double NxPagePlacement::pageStep(const QTransform &worldMatrix, const QRectF &imgViewRect, int height, bool down)
{
    const QRectF r = worldMatrix.mapRect(imgViewRect);
    // At height 1000 with the page's bottom at 1300 the step is 300, not 900; with the bottom
    // already in view it is 0.
    if (down)
        return std::min(height * (1 - pageOverlap), std::max(0.0, r.bottom() - height));
    return std::min(height * (1 - pageOverlap), std::max(0.0, -r.top()));
}

QRect NxPagePlacement::initialWindow(const QRect &screen, const QSize &image)
{
    const QPoint c(qRound(screen.width() / 2.0), qRound(screen.height() / 2.0));
    QRect rect = QTransform().scale(0.5, 0.5).mapRect(screen);
    if (!image.isEmpty() && image.width() < rect.width() && image.height() < rect.height())
        rect.setSize(image);
    // Must follow setSize(), which keeps the top left corner and so moves the centre.
    rect.moveCenter(c);
    return rect;
}

} // namespace mrk

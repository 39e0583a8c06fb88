#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

class QPainter;

namespace mrk {

// The small picture of the whole page in a corner of the zoomed view, with a
// frame round the part in view. It takes the corner where it hides the least
// of the page's ink, and a drag begun on it moves the frame.
class NxOverview
{
public:
    // The view's page and transforms, for one paint (see NxViewPort).
    struct Page
    {
        const QImage *image = nullptr;
        QRectF imgRect;
        QTransform imgMatrix;
        QTransform worldMatrix;
        // The image fitted and centred into the widget.
        QTransform fitted;
        // (0, 0, widget width, widget height)
        QRectF viewportRect;
        QSizeF widget;
    };

    void paint(QPainter *painter, const Page &page);
    // Whether pos (widget pixels) lies on the page in the overview as last painted.
    bool holds(const QPointF &pos) const { return imageRect.contains(pos); }
    // The overview's size relative to the widget.
    float scale() const { return size; }

private:
    // The top left corner of the overview, of the given size in widget
    // pixels: the corner of the view where it hides the least of the page.
    QPointF origin(const QSizeF &overviewSize, const Page &page);
    // How much of the page's ink a rectangle of the widget covers: 0 over
    // the background or a white margin, up to 255 over black.
    static double inkUnder(const QRectF &widgetRect, const Page &page);

    QRectF imageRect;       // widget pixels, set while painting
    float size = 0.15f;
    int corner = 0;         // 0 top right, 1 top left, 2 bottom right, 3 bottom left
};

} // namespace mrk

#include "view/NxOverview.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace mrk {

void NxOverview::paint(QPainter *painter, const Page &page)
{
    const QImage &img = *page.image;
    const QRectF &imgRect = page.imgRect;
    const float s = size;
    const QPointF corner = origin(QSizeF(page.widget.width() * s, page.widget.height() * s), page);

    QTransform T;
    T.translate(corner.x(), corner.y());
    T.scale(s, s);
    const QTransform &F = page.fitted;

    const QRectF frame = T.mapRect(page.viewportRect);
    imageRect = T.mapRect(F.mapRect(imgRect));
    imageRect.adjust(1, 1, -1, -1);

    const QRectF visible = T.mapRect(F.mapRect(
        page.imgMatrix.inverted().mapRect(page.worldMatrix.inverted().mapRect(page.viewportRect))));

    const qreal opacity = painter->opacity();
    painter->setBrush(QColor(0, 0, 0, 127));
    painter->setPen(QColor(200, 200, 200, 255));
    painter->drawRect(frame);

    painter->setOpacity(0.8);
    painter->drawImage(imageRect, img, imgRect);
    painter->setOpacity(opacity);

    painter->setPen(QColor(Qt::darkRed));
    painter->drawRect(visible);
}

double NxOverview::inkUnder(const QRectF &widgetRect, const Page &page)
{
    const QImage &img = *page.image;
    // A grid of samples is enough to tell a margin from a block of text, and
    // costs the same for every page size.
    const QTransform toWidget = page.imgMatrix * page.worldMatrix;
    const QRectF part = toWidget.inverted().mapRect(widgetRect).intersected(page.imgRect);
    if (part.isEmpty())
        return 0;
    const int samples = 16;
    double ink = 0;
    for (int j = 0; j < samples; ++j) {
        for (int i = 0; i < samples; ++i) {
            const int x = std::clamp(int(part.left() + (i + 0.5) * part.width() / samples), 0, img.width() - 1);
            const int y = std::clamp(int(part.top() + (j + 0.5) * part.height() / samples), 0, img.height() - 1);
            ink += 255 - qGray(img.pixel(x, y));
        }
    }
    // Weighed by how much of the rectangle is page at all.
    const QRectF covered = toWidget.mapRect(part);
    return ink / (samples * samples) * covered.width() * covered.height()
           / (widgetRect.width() * widgetRect.height());
}

QPointF NxOverview::origin(const QSizeF &overviewSize, const Page &page)
{
    const double gap = 5;
    // The zoom and the hover text have the bottom corners of the view.
    const double labels = 45;
    const double right = page.widget.width() - overviewSize.width() - gap;
    const double bottom = std::max(gap, page.widget.height() - overviewSize.height() - labels);
    const QPointF corners[4] = {{right, gap}, {gap, gap}, {right, bottom}, {gap, bottom}};
    // While a button is held (a pan, a drag inside the overview) the
    // overview stays put: one that moved away under the mouse could not be used.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        double ink[4];
        int best = corner;
        for (int c = 0; c < 4; ++c) {
            ink[c] = inkUnder(QRectF(corners[c], overviewSize), page);
            if (ink[c] < ink[best])
                best = c;
        }
        // Only a clearly emptier corner is worth a jump.
        if (best != corner && ink[best] < 0.6 * ink[corner] - 1)
            corner = best;
    }
    return corners[corner];
}

} // namespace mrk

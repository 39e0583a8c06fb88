#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QTransform>
#include <QtGlobal>

#include <functional>

class QPainter;

namespace mrk {

// A picture of what a paint draws under the overlays that follow the mouse
// (the page image, its regions, their texts and the text lines), kept in the
// target's device pixels. A paint with nothing changed is then one copy of
// the picture, however many regions the page has.
//
// The picture is drawn again whenever anything it shows may differ: the
// caller's fingerprint of the content (page, image, selection), the painter's
// transform and render hints, or the target's size, pixel ratio and
// resolution.
class NxRegionLayer
{
public:
    // Paints onto painter what render would paint under the painter's current
    // transform, from the picture when it still fits. render paints in the
    // painter's coordinates onto a transparent picture. Returns false, having
    // painted nothing, for a painter the picture cannot stand in for (not a
    // raster target, a view transform, a rotated or sheared transform); the
    // caller then paints directly.
    // background: the solid colour the target holds under everything painted,
    // when known; the picture is then opaque and the copy gives exactly the
    // pixels painting straight onto the target would.
    bool paint(QPainter *painter, quint64 content, const std::function<void(QPainter *)> &render,
               const QColor &background = QColor());
    // Forgets the picture; the next paint draws it again.
    void invalidate();
    // Whether a picture is kept.
    bool isValid() const { return !picture.isNull(); }

private:
    struct Key
    {
        quint64 content = 0;
        QTransform world;
        QSize size;
        qreal ratio = 1;
        int dpiX = 0;
        int dpiY = 0;
        int hints = 0;
        QRgb background = 0;
        bool operator==(const Key &o) const
        {
            return content == o.content && world == o.world && size == o.size && ratio == o.ratio && dpiX == o.dpiX
                    && dpiY == o.dpiY && hints == o.hints && background == o.background;
        }
    };

    QImage picture;
    Key key;
};

} // namespace mrk

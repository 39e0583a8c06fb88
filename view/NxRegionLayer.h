#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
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
    // Paints onto painter what renderBase and then renderOver would paint
    // under the painter's current transform, from the picture when it still
    // fits. Both paint in the painter's coordinates onto a transparent
    // picture (or one of the background colour); renderBase paints what lies
    // under everything that may change in part (the page image), renderOver
    // the rest, and its second argument is the part of the target it is
    // drawing again, empty for all of it. Returns false, having painted
    // nothing, for a painter the picture cannot stand in for (not a raster
    // target, a view transform, a rotated or sheared transform); the caller
    // then paints directly.
    // background: the solid colour the target holds under everything painted,
    // when known; the picture is then opaque and the copy gives exactly the
    // pixels painting straight onto the target would.
    // damage: target pixels (in the painter's device, before its transform)
    // where what renderOver paints changed since the picture was drawn; when
    // everything else still fits, only they are drawn again.
    bool paint(QPainter *painter, quint64 content, const std::function<void(QPainter *)> &renderBase,
               const std::function<void(QPainter *, const QRect &)> &renderOver, const QColor &background = QColor(),
               const QRect &damage = QRect());
    // How many times the picture was drawn, whole or in part.
    quint64 renderCount() const { return renders; }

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

    // The picture, and what renderBase drew of it.
    QImage picture;
    QImage base;
    Key key;
    quint64 renders = 0;
};

} // namespace mrk

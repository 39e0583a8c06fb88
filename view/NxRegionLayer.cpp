#include "view/NxRegionLayer.h"

#include "view/NxViewLogging.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace mrk {

bool NxRegionLayer::paint(QPainter *painter, quint64 content, const std::function<void(QPainter *)> &renderBase,
                          const std::function<void(QPainter *, const QRect &)> &renderOver,
                          const QColor &background, const QRect &damage)
{
    if (!painter || !painter->isActive() || !painter->device() || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster || painter->viewTransformEnabled()
        || painter->worldTransform().type() > QTransform::TxScale)
        return false;
    const QPaintDevice *device = painter->device();
    Key now;
    now.content = content;
    now.world = painter->worldTransform();
    now.size = QSize(device->width(), device->height());
    now.ratio = device->devicePixelRatioF();
    now.dpiX = device->logicalDpiX();
    now.dpiY = device->logicalDpiY();
    now.hints = int(painter->renderHints());
    const bool opaque = background.isValid() && background.alpha() == 255;
    now.background = opaque ? background.rgba() : 0;
    if (now.size.isEmpty())
        return false;

    const auto begin = [&](QPainter &p) {
        p.setRenderHints(p.renderHints(), false);
        p.setRenderHints(painter->renderHints(), true);
        p.setFont(painter->font());
        p.setWorldTransform(now.world);
    };
    // A part is copied from the base in whole pixels.
    const int ratio = int(now.ratio);
    const bool partial = !picture.isNull() && now == key && !damage.isEmpty() && ratio == now.ratio;
    if (partial) {
        // The damage gets back the base under it and what lies over it is
        // drawn again under a clip: clipping never moves a pixel, so every
        // pixel inside comes out as drawing all of it would make it.
        const QRect part = damage & QRect(QPoint(0, 0), now.size);
        if (!part.isEmpty()) {
            const QRect pixels(part.topLeft() * ratio, part.size() * ratio);
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                std::memcpy(picture.scanLine(y) + pixels.left() * 4, base.constScanLine(y) + pixels.left() * 4,
                            size_t(pixels.width()) * 4);
            QPainter p(&picture);
            p.setClipRect(part);
            begin(p);
            renderOver(&p, part);
            p.end();
            ++renders;
        }
    } else if (picture.isNull() || !(now == key)) {
        const QSize pixels(int(std::ceil(now.size.width() * now.ratio)), int(std::ceil(now.size.height() * now.ratio)));
        if (base.size() != pixels)
            base = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (base.isNull()) {
            invalidate();
            return false;
        }
        base.setDevicePixelRatio(now.ratio);
        // Point sizes must come out in the same pixels as on the target.
        base.setDotsPerMeterX(int(std::lround(now.dpiX / 0.0254)));
        base.setDotsPerMeterY(int(std::lround(now.dpiY / 0.0254)));
        base.fill(opaque ? background : QColor(Qt::transparent));
        {
            QPainter p(&base);
            begin(p);
            renderBase(&p);
        }
        // Into the picture's own memory when it fits: a fresh image of a
        // whole view costs the system thousands of new pages on every pan.
        if (picture.size() == base.size() && picture.format() == base.format()
            && picture.bytesPerLine() == base.bytesPerLine()) {
            std::memcpy(picture.bits(), base.constBits(), size_t(base.sizeInBytes()));
            picture.setDevicePixelRatio(base.devicePixelRatio());
            picture.setDotsPerMeterX(base.dotsPerMeterX());
            picture.setDotsPerMeterY(base.dotsPerMeterY());
        } else {
            picture = base.copy();
        }
        if (picture.isNull()) {
            invalidate();
            return false;
        }
        {
            QPainter p(&picture);
            begin(p);
            renderOver(&p, QRect());
        }
        key = now;
        ++renders;
        qCDebug(lcView) << "region layer drawn again" << now.size << now.ratio;
    }

    painter->save();
    painter->setWorldMatrixEnabled(false);
    painter->drawImage(QPointF(0, 0), picture);
    painter->restore();
    return true;
}

void NxRegionLayer::invalidate()
{
    picture = QImage();
    base = QImage();
    key = Key();
}

} // namespace mrk

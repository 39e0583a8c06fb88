#include "view/NxRegionLayer.h"

#include "view/NxViewLogging.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace mrk {

bool NxRegionLayer::paint(QPainter *painter, quint64 content, const std::function<void(QPainter *)> &render,
                          const QColor &background)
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

    if (picture.isNull() || !(now == key)) {
        const QSize pixels(int(std::ceil(now.size.width() * now.ratio)), int(std::ceil(now.size.height() * now.ratio)));
        if (picture.size() != pixels)
            picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (picture.isNull())
            return false;
        picture.setDevicePixelRatio(now.ratio);
        // Point sizes must come out in the same pixels as on the target.
        picture.setDotsPerMeterX(int(std::lround(now.dpiX / 0.0254)));
        picture.setDotsPerMeterY(int(std::lround(now.dpiY / 0.0254)));
        picture.fill(opaque ? background : QColor(Qt::transparent));
        QPainter p(&picture);
        p.setRenderHints(p.renderHints(), false);
        p.setRenderHints(painter->renderHints(), true);
        p.setFont(painter->font());
        p.setWorldTransform(now.world);
        render(&p);
        p.end();
        key = now;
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
    key = Key();
}

} // namespace mrk

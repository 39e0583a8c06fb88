#include "view/NxBoxPainter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mrk {

namespace {

// A box in whole pixels: its outline lies on columns left and right and on
// rows top and bottom, which may coincide.
struct PixelBox
{
    int left;
    int top;
    int right;
    int bottom;
};

// Source over, premultiplied: what the painter does with a colour of its alpha.
inline quint32 over(quint32 dst, quint32 src, quint32 inverse)
{
    // Two channels at a time, each 8 bits with room to carry.
    quint32 rb = (dst & 0x00ff00ff) * inverse;
    rb = ((rb + ((rb >> 8) & 0x00ff00ff) + 0x00800080) >> 8) & 0x00ff00ff;
    quint32 ag = ((dst >> 8) & 0x00ff00ff) * inverse;
    ag = (ag + ((ag >> 8) & 0x00ff00ff) + 0x00800080) & 0xff00ff00;
    return src + (rb | ag);
}

class Pixels
{
public:
    explicit Pixels(QImage &image)
        : bits(image.bits()), stride(image.bytesPerLine()), width(image.width()), height(image.height())
    {
    }

    // Colour over the pixels [x0, x1] x [y0, y1], cut to the picture.
    void fill(int x0, int y0, int x1, int y1, quint32 colour, quint32 inverse)
    {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width - 1);
        y1 = std::min(y1, height - 1);
        if (x0 > x1 || y0 > y1)
            return;
        for (int y = y0; y <= y1; ++y) {
            quint32 *line = reinterpret_cast<quint32 *>(bits + qsizetype(y) * stride);
            if (inverse == 0) {
                std::fill(line + x0, line + x1 + 1, colour);
            } else {
                for (int x = x0; x <= x1; ++x)
                    line[x] = over(line[x], colour, inverse);
            }
        }
    }

private:
    uchar *bits;
    qsizetype stride;
    int width;
    int height;
};

} // namespace

bool NxBoxPainter::drawRects(QPainter *painter, const QRectF *boxes, int count, QRgb outline, QRgb fill)
{
    if (!painter || !painter->isActive() || count < 0 || (count > 0 && !boxes))
        return false;
    QPaintDevice *device = painter->device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    QImage &image = *static_cast<QImage *>(device);
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return false;
    // Writing into a picture shared with another image would change that one too.
    if (!image.isDetached())
        return false;
    const QTransform device2 = painter->deviceTransform();
    if (painter->testRenderHint(QPainter::Antialiasing) || painter->hasClipping()
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0
        || device2.type() > QTransform::TxScale)
        return false;

    std::vector<PixelBox> pixels;
    pixels.reserve(size_t(count));
    // Sides beyond the picture are moved to just outside it, where nothing
    // of them is drawn, so that a huge box still fits the pixel numbers.
    const auto column = [&image](double x) { return int(std::clamp(std::floor(x), -1.0, double(image.width()))); };
    const auto row = [&image](double y) { return int(std::clamp(std::floor(y), -1.0, double(image.height()))); };
    for (int i = 0; i < count; ++i) {
        const QRectF r = device2.mapRect(boxes[i].normalized());
        // Not a number: the painter draws nothing of it either.
        if (std::isnan(r.left()) || std::isnan(r.top()) || std::isnan(r.right()) || std::isnan(r.bottom()))
            continue;
        pixels.push_back({column(r.left()), row(r.top()), column(r.right()), row(r.bottom())});
    }

    Pixels target(image);
    const quint32 fillColour = qPremultiply(fill);
    const quint32 fillInverse = 255 - qAlpha(fill);
    if (qAlpha(fill) > 0) {
        for (const PixelBox &p : pixels)
            target.fill(p.left + 1, p.top + 1, p.right - 1, p.bottom - 1, fillColour, fillInverse);
    }
    const quint32 lineColour = qPremultiply(outline);
    const quint32 lineInverse = 255 - qAlpha(outline);
    if (qAlpha(outline) > 0) {
        for (const PixelBox &p : pixels) {
            target.fill(p.left, p.top, p.right, p.top, lineColour, lineInverse);
            if (p.bottom > p.top)
                target.fill(p.left, p.bottom, p.right, p.bottom, lineColour, lineInverse);
            if (p.bottom - p.top > 1) {
                target.fill(p.left, p.top + 1, p.left, p.bottom - 1, lineColour, lineInverse);
                if (p.right > p.left)
                    target.fill(p.right, p.top + 1, p.right, p.bottom - 1, lineColour, lineInverse);
            }
        }
    }
    return true;
}

} // namespace mrk

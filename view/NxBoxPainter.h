#pragma once

#include <QRgb>

class QPainter;
class QRectF;

namespace mrk {

// Upright boxes filled and outlined straight into the pixels of a picture.
// A page of ten thousand words at the fitted zoom is ten thousand boxes a
// few pixels large; the painter spends microseconds on each in setting up
// its general outline and scan machinery, this a few dozen pixel writes.
class NxBoxPainter
{
public:
    // Draws boxes (in the painter's coordinates) the way the painter draws
    // them with drawRects, a cosmetic one-pixel pen and no smoothing: first
    // every fill, then every outline; an outline on the pixels the box's
    // edges fall in, the fill on the pixels between. outline and fill are
    // colours with their alpha (not premultiplied). False, drawing nothing,
    // when the painter's target is not a picture this can write into as the
    // painter would: another pixel format, smoothing, a clip, a transform
    // other than scaling and moving, an opacity or composition of its own.
    // The caller then has the painter draw them.
    static bool drawRects(QPainter *painter, const QRectF *boxes, int count, QRgb outline, QRgb fill);
};

} // namespace mrk

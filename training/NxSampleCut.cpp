/*
 * Turns one sample of a page into an image of its own and encodes images as PNG. cut() copies a
 * level sample straight out of the page and repaints a slanting one through a rotation. Either way
 * it records the transform from page to cut, which maskOutside() then uses to draw the sample's
 * outlines in the cut's own pixels.
 */
#include "training/NxSampleCut.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mrk {

namespace {

void maskOutside(QImage& image, const QTransform& fromPage, const std::vector<QPolygonF>& outlines)
{
    QImage mask(image.size(), QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, so the mask must be cleared before the outlines are
    // drawn; what stays 0 is painted white in the cut.
    mask.fill(0);
    {
        // The inner block ends the painter before the mask's pixels are read.
        QPainter painter(&mask);
        // Without antialiasing the edge stays a hard cut, and a
        // black-and-white page stays black and white.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setTransform(fromPage);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (const QPolygonF& outline : outlines)
            painter.drawPolygon(outline);
    }
    // Grayscale8 has one byte per pixel; the other branch writes four, so it relies on a 32-bit
    // image.
    const bool grey = image.format() == QImage::Format_Grayscale8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* keep = mask.constScanLine(y);
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (keep[x])
                continue;
            if (grey)
                line[x] = 255;
            else
                reinterpret_cast<QRgb*>(line)[x] = qRgb(255, 255, 255);
        }
    }
}

} // namespace

NxSampleCut::Cut NxSampleCut::cut(const QImage& page, const NxTrainingSample& sample, const NxMargin& margin,
                                   bool polygon, bool binary)
{
    Cut result;
    if (sample.angle == 0) {
        const int m = margin.of(sample.box.height());
        // With m = 10, a box starting at x = 4 would start at -6 and is clipped to 0, so a cut
        // near an edge has less margin there.
        const QRect rect = sample.box.adjusted(-m, -m, m, m) & page.rect();
        result.image = page.copy(rect);
        result.fromPage = QTransform::fromTranslate(-rect.left(), -rect.top());
    } else {
        // The sample's extent along its own direction (u) and across it (n).
        const double c = std::cos(sample.angle);
        const double s = std::sin(sample.angle);
        // The ranges start inverted, so the first point sets all four limits.
        double u0 = std::numeric_limits<double>::max();
        double u1 = -u0;
        double n0 = u0;
        double n1 = -u0;
        for (const QPolygonF& outline : sample.outlines) {
            for (const QPointF& p : outline) {
                // Rotates the point into the sample's own axes; centre below does the reverse. At
                // 90 degrees (c = 0, s = 1) the point (10, 20) gives u = 20, n = -10, and turning
                // that back gives (10, 20) again.
                const double u = p.x() * c + p.y() * s;
                const double n = -p.x() * s + p.y() * c;
                u0 = std::min(u0, u);
                u1 = std::max(u1, u);
                n0 = std::min(n0, n);
                n1 = std::max(n1, n);
            }
        }
        const int m = margin.of(n1 - n0);
        // An extent of 99.2 with m = 10 gives 100 + 20 = 120 pixels. The lower limit of 1 keeps
        // the image valid when the extent and the margin are both 0.
        const int width = std::max(1, int(std::ceil(u1 - u0)) + 2 * m);
        const int height = std::max(1, int(std::ceil(n1 - n0)) + 2 * m);
        const double cu = (u0 + u1) / 2;
        const double cn = (n0 + n1) / 2;
        const QPointF centre(cu * c - cn * s, cu * s + cn * c);

        QTransform fromPage;
        // QTransform applies the last call to a point first: the sample's centre moves to the
        // origin, the slant is turned back, and the result moves to the middle of the cut. Another
        // order would turn the page about the wrong point.
        fromPage.translate(width / 2.0, height / 2.0);
        fromPage.rotateRadians(-sample.angle);
        fromPage.translate(-centre.x(), -centre.y());

        QImage turned(width, height, QImage::Format_RGB32);
        turned.fill(Qt::white);
        {
            QPainter painter(&turned);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !binary);
            painter.setTransform(fromPage);
            painter.drawImage(QPointF(0, 0), page);
        }
        // Painting was done in RGB32; going back to grey gives a turned cut the same format as a
        // level one from the same page.
        result.image = page.format() == QImage::Format_Grayscale8
                           ? turned.convertToFormat(QImage::Format_Grayscale8)
                           : turned;
        result.fromPage = fromPage;
    }
    if (polygon && !result.image.isNull())
        maskOutside(result.image, result.fromPage, sample.outlines);
    return result;
}

QByteArray NxSampleCut::png(const QImage& image, bool binary)
{
    // ThresholdDither sets each pixel to the nearer of black and white, without the dot patterns
    // that other dithering modes add.
    const QImage stored = binary ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib's fastest level: encoding the cuts is most of an export's time,
    // and the default level makes the files only a fifth smaller at twice
    // the time.
    writer.setQuality(80);
    writer.write(stored);
    return bytes;
}

} // namespace mrk

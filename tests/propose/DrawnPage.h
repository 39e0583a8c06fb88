#pragma once

// Pages drawn with QPainter for the finders, with the ink box of every word
// known from the drawing.

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>

#include <algorithm>

namespace drawnpage {

struct Page {
    QImage image;
    QList<QRectF> boxes; // one per word drawn, image pixels
    QStringList words;   // as drawn ("exam-", "ple")
};

// The family of a font file of Debian's font packages; empty when missing.
inline QString family(const QString& file)
{
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QString() : families.first();
}

inline QString serif() { return family("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"); }
inline QString handwriting() { return family("/usr/share/fonts/truetype/fifthhorseman/dkg.ttf"); }

// lines: the words of each line as drawn, apart by a space. `darken` makes
// the paper grow darker towards the right, as a scan with uneven light.
inline Page draw(const QList<QStringList>& lines, const QString& fontFamily, int pixelSize = 40, bool darken = false)
{
    QFont font(fontFamily);
    font.setPixelSize(pixelSize);
    const QFontMetricsF metrics(font);
    Page page;
    page.image = QImage(1200, int(120 + lines.size() * metrics.height() * 1.6), QImage::Format_Grayscale8);
    page.image.fill(255);
    if (darken) {
        for (int y = 0; y < page.image.height(); ++y) {
            uchar* row = page.image.scanLine(y);
            for (int x = 0; x < page.image.width(); ++x)
                row[x] = uchar(255 - 110 * x / page.image.width());
        }
    }
    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20));
    double y = 60 + metrics.ascent();
    for (const QStringList& line : lines) {
        double x = 60;
        for (const QString& word : line) {
            QPainterPath path;
            path.addText(x, y, font, word);
            painter.drawPath(path);
            page.boxes << path.boundingRect();
            page.words << word;
            x += metrics.horizontalAdvance(word + ' ') * 1.1;
        }
        y += metrics.height() * 1.6;
    }
    return page;
}

inline double overlap(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    const double both = common.width() * common.height();
    const double either = a.width() * a.height() + b.width() * b.height() - both;
    return either > 0 ? both / either : 0;
}

} // namespace drawnpage

/*
 * Paints the 540 x 340 about picture from back to front: shadow, card, coloured band, dashed
 * boxes, logo and at last the two lines of text. Later layers cover earlier ones, so the order of
 * the blocks matters. The band and boxes are drawn under a clip and the logo under a moved origin,
 * each between save() and restore(), so the text is placed in plain picture coordinates again.
 */
#include "SplashScreen.h"

#include "IconPainting.h"

#include <QFont>
#include <QRandomGenerator>

namespace icons {

// ---- about picture ----------------------------------------------------------

// The text of the about dialog starts at (110, 180); the lower part stays light for it.
QImage splashScreen()
{
    const QSize size(540, 340);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card(4, 4, size.width() - 8, size.height() - 8);
    QPainterPath shape;
    shape.addRoundedRect(card, 18, 18);

    // soft shadow
    for (int i = 4; i >= 1; --i) {
        QPainterPath s;
        // Each layer grows by i and sits 2 pixels lower: for i = 4 the top rises by 2 and the
        // bottom drops by 6. Where all four overlap, the faint blacks add up to about 20 percent.
        s.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 18 + i, 18 + i);
        p.fillPath(s, QColor(0, 0, 0, 14));
    }

    p.fillPath(shape, QColor(0xf6, 0xf8, 0xfc));
    p.save();
    // Without the clip the square corners of the band would stick out past the rounded card.
    p.setClipPath(shape);
    QLinearGradient band(0, 0, size.width(), 160);
    band.setColorAt(0, QColor(0x1b, 0x2f, 0x52));
    band.setColorAt(1, QColor(0x2a, 0x69, 0xc4));
    p.fillRect(QRectF(0, 0, size.width(), 156), band);
    p.fillRect(QRectF(0, 156, size.width(), 3), amberDark);

    // faint word boxes along the bottom: what the program is for
    p.setPen(QPen(QColor(0x2a, 0x69, 0xc4, 40), 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // The fixed seed gives the same boxes on every run.
    QRandomGenerator rng(7);
    for (int row = 0; row < 3; ++row) {
        double x = 360 + (row % 2) * 18;
        const double y = 190 + row * 34;
        while (true) {
            // Widths run from 24 to 63, as bounded(40) stays below 40. A box that would pass x =
            // 514 ends the row, and x grows by at least 34 each turn, so the loop always ends.
            const double w = 24 + rng.bounded(40);
            if (x + w > size.width() - 26)
                break;
            p.drawRoundedRect(QRectF(x, y, w, 20), 3, 3);
            x += w + 10;
        }
    }
    p.restore();

    // logo: a page with text lines, one of them boxed as ground truth
    p.save();
    // From here the logo's coordinates count from the top left corner of its page.
    p.translate(28, 30);
    QPainterPath page;
    page.moveTo(0, 0);
    page.lineTo(46, 0);
    page.lineTo(62, 16);
    page.lineTo(62, 92);
    page.lineTo(0, 92);
    page.closeSubpath();
    p.fillPath(page, Qt::white);
    QPainterPath fold = polygonPath({{46, 0}, {46, 16}, {62, 16}});
    p.fillPath(fold, QColor(0xc9, 0xd6, 0xea));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa9, 0xb3, 0xc4));
    const double lines[][2] = {{8, 32}, {8, 40}, {8, 46}, {8, 36}, {8, 44}, {8, 28}};
    for (int i = 0; i < 6; ++i)
        p.drawRoundedRect(QRectF(lines[i][0], 26 + i * 10, lines[i][1], 4), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(amberDark, 2.0));
    p.drawRoundedRect(QRectF(4, 42, 48, 12), 2, 2);
    p.restore();

    QFont title("DejaVu Sans");
    title.setPixelSize(50);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    p.setFont(title);
    p.setPen(Qt::white);
    // Given a point, drawText() takes it as the start of the baseline, so the letters stand above
    // y = 92.
    p.drawText(QPointF(108, 92), "Glyphmark");

    QFont sub("DejaVu Sans");
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(0xc9, 0xdc, 0xf7));
    p.drawText(QPointF(111, 124), "ground truth for scanned document pages");

    p.end();
    return image;
}

} // namespace icons

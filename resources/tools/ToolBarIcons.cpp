/*
 * Draws the tool-bar pictures in grid units, on a painter whose coordinates already run from 0 to
 * 32. The arrows are built as paths and painted by fillOutlined(); the left and counter-clockwise
 * ones mirror their partners, so a change of shape reaches both. The two zoom icons start with
 * drawLens() and paint their sign over it. Pens, brushes and fonts are not restored, so whatever
 * is drawn next must set its own.
 */
#include "ToolBarIcons.h"

#include "IconPainting.h"

#include <QFont>
#include <QRadialGradient>

namespace icons {

// ---- navigation -----------------------------------------------------------

namespace {

QPainterPath rightArrow()
{
    // The points lie evenly about y = 16, which keeps the arrow level: the shaft runs from 12.5 to
    // 19.5, the head from 5 to 27.
    return polygonPath({{4.5, 12.5}, {16, 12.5}, {16, 5}, {28, 16}, {16, 27}, {16, 19.5}, {4.5, 19.5}});
}

} // namespace

void drawNext(QPainter &p)
{
    fillOutlined(p, rightArrow(), vertical(5, 27, blueLight, blueDark), ink);
}

void drawPrevious(QPainter &p)
{
    // Mirroring moves the tip from x = 28 to x = 4. The gradient runs only from top to bottom, so
    // it fits both arrows.
    fillOutlined(p, mirrored(rightArrow()), vertical(5, 27, blueLight, blueDark), ink);
}

void drawRotateCw(QPainter &p)
{
    // The arc starts 35 degrees below three o'clock and runs 235 clockwise, past six and nine, to
    // end at twelve: 35 + 235 = 270.
    const QPainterPath path = clockwiseArrow({15, 17}, 9.5, -35, 235, 4.6, 6.8);
    fillOutlined(p, path, vertical(4, 28, blueLight, blueDark), ink, 1.4);
}

void drawRotateCc(QPainter &p)
{
    const QPainterPath path = mirrored(clockwiseArrow({15, 17}, 9.5, -35, 235, 4.6, 6.8));
    fillOutlined(p, path, vertical(4, 28, blueLight, blueDark), ink, 1.4);
}

// ---- view -----------------------------------------------------------------

namespace {

void drawScreen(QPainter &p, const QRectF &r)
{
    QPainterPath screen;
    screen.addRoundedRect(r, 2.5, 2.5);
    fillOutlined(p, screen, vertical(r.top(), r.bottom(), QColor(0xff, 0xff, 0xff), glass), ink, 1.8);
}

} // namespace

void drawFullscreen(QPainter &p)
{
    drawScreen(p, QRectF(3.5, 5.5, 25, 21));
    // four arrows pushing the corners outwards
    const QPointF c(16, 16);
    const QPointF corners[] = {{6.5, 8.5}, {25.5, 8.5}, {6.5, 23.5}, {25.5, 23.5}};
    for (const QPointF &corner : corners) {
        // For the corner (25.5, 8.5), d is (9.5, -7.5) and len about 12.1, so u is about (0.78,
        // -0.62). The head's base lies 5.5 back along u, near (21.2, 11.9), and n, at right angles
        // to u, spreads it 3.6 to each side. No corner may equal c, or len would be zero.
        const QPointF d = corner - c;
        const double len = qSqrt(d.x() * d.x() + d.y() * d.y());
        const QPointF u = d / len;
        const QPointF n(-u.y(), u.x());
        const QPointF base = corner - u * 5.5;
        QPainterPath head = polygonPath({corner, base + n * 3.6, base - n * 3.6});
        p.setPen(QPen(blueDark, 2.6, Qt::SolidLine, Qt::RoundCap));
        // Starting 2.5 from the centre keeps the four shafts apart; the head, painted next, covers
        // the round end.
        p.drawLine(c + u * 2.5, base);
        fillOutlined(p, head, blueDark, blueDark, 0.8);
    }
}

namespace {

void drawLens(QPainter &p)
{
    // handle first, so the ring covers its end
    p.setPen(QPen(ink, 5.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20.5, 20.5), QPointF(27.5, 27.5));
    // The narrower grey stroke leaves a dark rim of 1.5 units along each side of the handle.
    p.setPen(QPen(QColor(0x5a, 0x67, 0x80), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.5, 21.5), QPointF(26.8, 26.8));

    QRadialGradient shine(QPointF(10, 9), 12);
    shine.setColorAt(0, Qt::white);
    shine.setColorAt(1, glass);
    p.setBrush(shine);
    p.setPen(QPen(ink, 2.6));
    p.drawEllipse(QPointF(13, 13), 10, 10);
}

} // namespace

void drawZoomReset(QPainter &p)
{
    drawLens(p);
    // the whole page fitted into the lens
    QPainterPath page;
    page.addRoundedRect(QRectF(8.2, 8.6, 9.6, 8.8), 1, 1);
    // drawLens() leaves its gradient brush set, which would otherwise fill the page.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(blueDark, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(page);
}

void drawZoom100(QPainter &p)
{
    drawLens(p);
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    p.setFont(font);
    p.setPen(blueDark);
    // This box is the square around the lens, so the text is centred on (13, 13).
    p.drawText(QRectF(3, 3, 20, 20), Qt::AlignCenter, "1:1");
}

// ---- closing ---------------------------------------------------------------

void drawClose(QPainter &p)
{
    // The light centre lies up and left of the disc's own, which makes it look round; beyond 15
    // units the colour stays plain red.
    QRadialGradient g(QPointF(13, 11), 15);
    g.setColorAt(0, QColor(0xf0, 0x73, 0x6c));
    g.setColorAt(1, red);
    p.setBrush(g);
    p.setPen(QPen(redDark, 1.6));
    p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

} // namespace icons

/*
 * Draws the tool buttons and mouse cursors from a few shared parts: a pointer arrow and a badge
 * for panning, rectangle or polygon. Dark lines are laid over wider white ones, so that a picture
 * stays visible on light and dark pages alike. The order of the calls decides what lies on top
 * where pointer and badge meet.
 */
#include "CursorIcons.h"

#include "IconPainting.h"

#include <QRadialGradient>

namespace icons {

// ---- cursors and tool icons ------------------------------------------------

namespace {

// The classic pointer with its tip at the origin, `scale` grid units per unit.
QPainterPath pointer(double scale, QPointF tip)
{
    // The outline is scaled about the tip and then moved there: with scale 1.15 and tip (5.5, 3.5)
    // the point (0, 17) lands on (5.5, 23.05).
    const QVector<QPointF> unit = {{0, 0}, {0, 17}, {4, 13.2}, {6.9, 19.6}, {9.6, 18.4},
                                   {6.8, 12.2}, {12, 12.2}};
    QVector<QPointF> points;
    for (const QPointF &q : unit)
        points.append(tip + q * scale);
    return polygonPath(points);
}

void drawPointer(QPainter &p, double scale, QPointF tip, double outline)
{
    fillOutlined(p, pointer(scale, tip), Qt::white, Qt::black, outline);
}

// Four-way arrows: the panning tool.
void drawMoveBadge(QPainter &p, QPointF c, double r)
{
    p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(r - 1, 0), c + QPointF(r - 1, 0));
    p.drawLine(c - QPointF(0, r - 1), c + QPointF(0, r - 1));
    p.setPen(QPen(blueDark, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(r - 1.5, 0), c + QPointF(r - 1.5, 0));
    p.drawLine(c - QPointF(0, r - 1.5), c + QPointF(0, r - 1.5));
    const double h = 2.6;
    const QPointF dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // For each direction n is the normal to d, so a head is h long and 2h wide. With r = 6.8 it
    // spans 4.2 to 6.8 from the centre and covers the end of the blue shaft at 5.3.
    for (const QPointF &d : dirs) {
        const QPointF tip = c + d * r;
        const QPointF n(-d.y(), d.x());
        const QPointF base = tip - d * h;
        fillOutlined(p, polygonPath({tip, base + n * h, base - n * h}), blueDark, Qt::white, 0.9);
    }
}

void drawRectBadge(QPainter &p, const QRectF &r)
{
    // The brush stays set for both rectangles, so the tint of 50/255 is laid twice and covers
    // about 35% inside.
    p.setBrush(QColor(0x2a, 0x69, 0xc4, 50));
    p.setPen(QPen(Qt::white, 3.2));
    p.drawRect(r);
    p.setPen(QPen(blueDark, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(r);
    p.setBrush(Qt::white);
    p.setPen(QPen(blueDark, 1.0));
    for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        p.drawRect(QRectF(c - QPointF(1.4, 1.4), QSizeF(2.8, 2.8)));
}

void drawPolyBadge(QPainter &p, const QVector<QPointF> &points)
{
    const QPolygonF poly(points);
    p.setBrush(QColor(0x2a, 0x69, 0xc4, 50));
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(poly);
    p.setPen(QPen(blueDark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(poly);
    p.setBrush(Qt::white);
    p.setPen(QPen(blueDark, 1.0));
    for (const QPointF &c : points)
        p.drawEllipse(c, 1.6, 1.6);
}

const QVector<QPointF> polyIcon = {{17, 18}, {28.5, 16.5}, {29.5, 27}, {22, 29.5}, {16, 25}};
const QVector<QPointF> polyCursor = {{16.5, 17.5}, {29, 16}, {30, 29}, {21.5, 30.5}, {15.5, 25.5}};

} // namespace

void drawCursorIcon(QPainter &p)
{
    drawPointer(p, 1.15, {5.5, 3.5}, 1.5);
    drawMoveBadge(p, {23.5, 23.5}, 6.8);
}

void drawCursorRectIcon(QPainter &p)
{
    // The badge comes first, as the pointer's tail reaches into it and has to stay whole.
    drawRectBadge(p, QRectF(16.5, 17.5, 12, 10));
    drawPointer(p, 1.15, {5.5, 3.5}, 1.5);
}

void drawCursorPolyIcon(QPainter &p)
{
    drawPolyBadge(p, polyIcon);
    drawPointer(p, 1.15, {5.5, 3.5}, 1.5);
}

// Cursors: the tip is the hot spot (0, 0).
void drawCursor32(QPainter &p)
{
    // Half the outline is 0.6 wide, so a tip 0.8 from the edges keeps it inside the picture.
    drawPointer(p, 1.0, {0.8, 0.8}, 1.2);
    drawMoveBadge(p, {22.5, 22.5}, 7.2);
}

void drawCursorRect32(QPainter &p)
{
    drawRectBadge(p, QRectF(16.5, 18.5, 13, 11));
    drawPointer(p, 1.0, {0.8, 0.8}, 1.2);
}

void drawCursorPoly32(QPainter &p)
{
    drawPolyBadge(p, polyCursor);
    drawPointer(p, 1.0, {0.8, 0.8}, 1.2);
}

// Two arrows chasing each other round the centre, which is the hot spot.
void drawRotatingCursor(QPainter &p)
{
    const QPointF c(16, 16);
    // Starting at 160 and -20 degrees puts the arrows opposite each other; sweeps of 130 leave
    // gaps of 50 for the heads.
    QPainterPath arrows = clockwiseArrow(c, 10, 160, 130, 3.2, 5)
                              .united(clockwiseArrow(c, 10, -20, 130, 3.2, 5));
    // The white stroke reaches 1.5 beyond the shape and the black one 0.3, which leaves a rim of
    // 1.2.
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrows);
    fillOutlined(p, arrows, Qt::black, Qt::black, 0.6);

    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::black);
    p.drawEllipse(c, 2.2, 2.2);
}

} // namespace icons

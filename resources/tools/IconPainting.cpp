/*
 * Gives the icon drawings their canvas and common shapes: render() sets up an image whose painter
 * works in grid units, and the other functions build paths and gradients in those units.
 */
#include "IconPainting.h"

#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <QtMath>

namespace icons {

QImage render(int size, double grid, const Drawing &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Size 64 on a grid of 32 doubles every length, pen widths included.
    p.scale(size / grid, size / grid);
    draw(p);
    p.end();
    return image;
}

QLinearGradient vertical(double top, double bottom, const QColor &a, const QColor &b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

void fillOutlined(QPainter &p, const QPainterPath &path, const QBrush &fill,
                  const QColor &outline, double width)
{
    // The painter keeps this pen and brush afterwards.
    p.setPen(QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath polygonPath(const QVector<QPointF> &points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath mirrored(const QPainterPath &path, double grid)
{
    // Maps x to grid - x: on a grid of 32, 6 becomes 26.
    return QTransform(-1, 0, 0, 1, grid, 0).map(path);
}

QPainterPath clockwiseArrow(QPointF centre, double radius, double startDeg, double sweepDeg,
                            double thickness, double head)
{
    QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(circle, startDeg);
    // Qt counts angles anticlockwise, hence the negative sweep.
    arc.arcTo(circle, startDeg, -sweepDeg);

    QPainterPathStroker stroker;
    stroker.setWidth(thickness);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath shape = stroker.createStroke(arc);

    // On screen (y down) a point at angle a moves clockwise along (sin a, cos a).
    const double end = qDegreesToRadians(startDeg - sweepDeg);
    // This is the middle of the head's base; the point lies 0.95 * head further along t.
    const QPointF tip(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
    const QPointF t(qSin(end), qCos(end));
    const QPointF n(-t.y(), t.x());
    QPainterPath arrow = polygonPath({tip + t * head * 0.95, tip + n * head, tip - n * head});

    // Uniting shaft and head keeps an outline from crossing where they overlap.
    return shape.united(arrow).simplified();
}

} // namespace icons

#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QVector>

#include <functional>

// What every picture of the set is drawn with: one palette, the canvas and
// the strokes all icons share.
namespace icons {

// One palette for the whole set.
inline const QColor ink(0x27, 0x31, 0x45);          // outlines
inline const QColor blueLight(0x74, 0xb1, 0xf5);
inline const QColor blueDark(0x2a, 0x69, 0xc4);
inline const QColor glass(0xe6, 0xf1, 0xff);
inline const QColor amberLight(0xff, 0xd7, 0x6e);
inline const QColor amberDark(0xe3, 0x9d, 0x1c);
inline const QColor amberInk(0x8a, 0x55, 0x07);
inline const QColor red(0xd9, 0x4b, 0x45);
inline const QColor redDark(0xa8, 0x2b, 0x27);

using Drawing = std::function<void(QPainter &)>;

// Draws on a size x size canvas whose coordinates run from 0 to `grid`.
QImage render(int size, double grid, const Drawing &draw);

QLinearGradient vertical(double top, double bottom, const QColor &a, const QColor &b);

// width: of the outline, in grid units.
void fillOutlined(QPainter &p, const QPainterPath &path, const QBrush &fill,
                  const QColor &outline, double width = 1.6);

QPainterPath polygonPath(const QVector<QPointF> &points);

// Mirrored left to right on a grid of the given width.
QPainterPath mirrored(const QPainterPath &path, double grid = 32);

// A thick arc ending in an arrow head; the arc runs clockwise on screen.
// startDeg: degrees counter-clockwise from three o'clock; sweepDeg: degrees clockwise from there.
QPainterPath clockwiseArrow(QPointF centre, double radius, double startDeg, double sweepDeg,
                            double thickness, double head);

} // namespace icons

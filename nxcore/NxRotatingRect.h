#pragma once

#include "nxcore/NxVector.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <ostream>

namespace mrk {

// The editable rotated rectangle: four corners numbered 0 to 3 around it, with
// the dragging rules for its eight handles (0 to 3 corners, 4 to 7 edges, edge
// e running from corner e to corner e + 1).
class NxRotatingRect
{
public:
    // An invalid or empty rectangle gives four corners at (0, 0).
    explicit NxRotatingRect(const QRectF& r = QRectF());
    virtual ~NxRotatingRect();

    // Midpoint of the diagonal from corner 0 to corner 2; (0, 0) without corners.
    QPointF getCenter() const;
    // Direction of the edge from corner 0 to corner 3, radians.
    float getAngle() const;
    // From corner index to the opposite corner (indices modulo 4).
    NxVector getDiagonal(int index) const;
    // The corners followed by corner 0 again; empty without corners.
    QPolygonF getClosedPoly() const;
    // Fewer than four corners, or all corners in one point.
    bool isEmpty() const;
    // Every corner becomes p; a rectangle with fewer than four corners gets four.
    void setAllCorners(const QPointF& p);
    // Drags handle index to p. A corner keeps the opposite corner fixed and,
    // when direction is in use (not flagged empty or not zero), stays on the
    // line through the opposite corner along direction. An edge moves along its
    // normal. Inputs that cannot give a proper rectangle leave it unchanged.
    void setPoint(int index, const QPointF& p, const NxVector& direction = NxVector());
    // The resize cursor that matches the direction handle index moves in.
    Qt::CursorShape getCursorShape(int index) const;

    // "NxRotatingRect: [x, y], [x, y], ..."
    virtual std::ostream& put(std::ostream& stream) const;

    QPolygonF corners;

private:
    QPointF corner(int index) const;
};

std::ostream& operator<<(std::ostream& stream, const NxRotatingRect& rect);

} // namespace mrk

#include "nxcore/NxRotatingRect.h"

#include "nxcore/NxCoreLogging.h"

#include <QDebug>

#include <cmath>

namespace mrk {

namespace {

const double pi = 3.14159265358979323846;

// Corners closer than this count as one point.
bool coincide(const QPointF& a, const QPointF& b)
{
    return std::fabs(a.x() - b.x()) <= 1e-12 && std::fabs(a.y() - b.y()) <= 1e-12;
}

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

NxVector toVector(const QPointF& p)
{
    return NxVector(float(p.x()), float(p.y()));
}

float directionAngle(const NxVector& v)
{
    return std::atan2(v.y, v.x);
}

int modulo4(int index)
{
    return ((index % 4) + 4) % 4;
}

} // namespace

NxRotatingRect::NxRotatingRect(const QRectF& r)
{
    if (!(r.width() > 0) || !(r.height() > 0)) {
        corners = QPolygonF(QList<QPointF>(4, QPointF(0, 0)));
        return;
    }
    // Four corners only: a repeated first corner would be left behind by the
    // first drag and show up as a stray edge of the outline.
    corners << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
}

NxRotatingRect::~NxRotatingRect() = default;

QPointF NxRotatingRect::corner(int index) const
{
    // Missing corners read as (0, 0) rather than past the end of the polygon.
    return corners.value(modulo4(index));
}

QPointF NxRotatingRect::getCenter() const
{
    if (corners.isEmpty())
        return QPointF(0, 0);
    const NxVector c0 = toVector(corner(0));
    const NxVector c2 = toVector(corner(2));
    return (c0 + (c2 - c0) * 0.5f).toQPointF();
}

float NxRotatingRect::getAngle() const
{
    return directionAngle(toVector(corner(3)) - toVector(corner(0)));
}

NxVector NxRotatingRect::getDiagonal(int index) const
{
    return toVector(corner(index + 2)) - toVector(corner(index));
}

QPolygonF NxRotatingRect::getClosedPoly() const
{
    QPolygonF closed = corners;
    if (!closed.isEmpty())
        closed << closed.first();
    return closed;
}

bool NxRotatingRect::isEmpty() const
{
    if (corners.size() < 4)
        return true;
    for (int i = 1; i < corners.size(); i++) {
        if (!coincide(corners[i], corners[i - 1]))
            return false;
    }
    return true;
}

void NxRotatingRect::setAllCorners(const QPointF& p)
{
    // Drawing starts from here, so a rectangle without corners gets its four.
    if (corners.size() < 4)
        corners.resize(4);
    corners.fill(p);
}

void NxRotatingRect::setPoint(int index, const QPointF& p, const NxVector& direction)
{
    if (index < 0 || index >= 2 * corners.size() || index > 7)
        return;
    if (corners.size() < 4 || !isFinite(p))
        return;

    const int idx = index % 4;
    const int next = (idx + 1) % 4;
    const int prev = (idx + 3) % 4;
    const int opposite = (idx + 2) % 4;
    QPolygonF moved = corners;

    if (coincide(corners[prev], corners[next])) {
        // Still degenerate: an edge has no direction to move along yet.
        if (index >= 4)
            return;
        const QPointF o = corners[opposite];
        moved[idx] = p;
        moved[next] = QPointF(p.x(), o.y());
        moved[prev] = QPointF(o.x(), p.y());
    } else if (index < 4) {
        const NxVector o = toVector(corners[opposite]);
        const NxVector c = toVector(corners[idx]);
        const NxVector n = toVector(corners[next]);
        const NxVector pr = toVector(corners[prev]);
        NxVector target = toVector(p);

        if (!direction.empty || direction.x != 0 || direction.y != 0) {
            // A zero direction gives no line to stay on.
            if (!(direction.norm() > 0) || !std::isfinite(direction.norm()))
                return;
            NxVector u = normalVector(direction);
            u.normalize();
            target = target - u * (u * (target - o));
        }

        const NxVector toOpposite = o - target;
        const float d = toOpposite.norm();
        const float phiD = directionAngle(toOpposite);
        const float phiN = directionAngle(n - c);
        const float phiP = directionAngle(pr - c);

        moved[idx] = target.toQPointF();
        moved[next] = (target + NxVector(std::cos(phiN), std::sin(phiN)) * (d * std::cos(phiN - phiD)))
                          .toQPointF();
        moved[prev] = (target + NxVector(std::cos(phiP), std::sin(phiP)) * (d * std::cos(phiP - phiD)))
                          .toQPointF();
    } else {
        const int a = index - 4;
        const int b = (a + 1) % 4;
        // A collapsed edge has no normal.
        if (coincide(corners[a], corners[b]))
            return;
        NxVector normal = normalVector(toVector(corners[b]) - toVector(corners[a]));
        normal.normalize();
        const float s = normal * (toVector(p) - toVector(corners[a]));
        const QPointF shift = (normal * s).toQPointF();
        moved[a] += shift;
        moved[b] += shift;
    }

    // Huge coordinates can still overflow the single-precision arithmetic;
    // a corner at infinity would poison every later drag.
    for (const QPointF& q : moved) {
        if (!isFinite(q))
            return;
    }
    corners = moved;
}

Qt::CursorShape NxRotatingRect::getCursorShape(int index) const
{
    const int idx = modulo4(index);
    double a = 0;
    if (index >= 4) {
        const NxVector edge = toVector(corner(idx + 1)) - toVector(corner(idx));
        a = directionAngle(normalVector(edge));
    } else {
        NxVector e1 = toVector(corner(idx + 1)) - toVector(corner(idx));
        NxVector e2 = toVector(corner(idx + 3)) - toVector(corner(idx));
        e1.normalize();
        e2.normalize();
        a = directionAngle(normalVector(e1 - e2));
    }

    qCDebug(lcCore) << "angle before: " << a * 180.0 / pi;
    // Opposite directions share a cursor, so the angle only matters modulo pi.
    a = normAngle(a, -pi / 8, 7 * pi / 8);
    qCDebug(lcCore) << a * 180.0 / pi;

    if (a > 5 * pi / 8)
        return Qt::SizeBDiagCursor;
    if (a > 3 * pi / 8)
        return Qt::SizeVerCursor;
    if (a > pi / 8)
        return Qt::SizeFDiagCursor;
    return Qt::SizeHorCursor;
}

std::ostream& NxRotatingRect::put(std::ostream& stream) const
{
    stream << "NxRotatingRect: ";
    for (const QPointF& p : corners)
        stream << toVector(p) << ", ";
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const NxRotatingRect& rect)
{
    return rect.put(stream);
}

} // namespace mrk

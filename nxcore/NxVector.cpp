/*
 * Arithmetic, comparison and rounding for 2-D float vectors, plus a helper that wraps angles into
 * a range. The compound operators change the vector in place and mark it as set, while the free
 * operators build new vectors from the coordinates. normalize() takes its length from the virtual
 * norm(), so an override of norm() changes its result.
 */
#include "nxcore/NxVector.h"

#include "nxcore/NxStringify.h"

#include <algorithm>
#include <cmath>

NxVector::NxVector()
    : x(0), y(0), empty(true)
{
}

NxVector::NxVector(float x, float y)
    : x(x), y(y), empty(false)
{
}

NxVector::~NxVector() = default;

bool NxVector::operator==(const NxVector& v) const
{
    // Coordinates are compared exactly and the flag is left out, so an unset vector equals
    // NxVector(0, 0).
    return x == v.x && y == v.y;
}

bool NxVector::operator!=(const NxVector& v) const
{
    return x != v.x || y != v.y;
}

bool NxVector::operator<(const NxVector& v) const
{
    // (9, 1) sorts before (0, 2), because x counts only when the rows are equal.
    if (y == v.y)
        return x < v.x;
    return y < v.y;
}

NxVector& NxVector::operator+=(float s)
{
    x += s;
    y += s;
    // An unset vector counts as (0, 0) here: adding 3 gives (3, 3), which is set.
    empty = false;
    return *this;
}

NxVector& NxVector::operator+=(const NxVector& v)
{
    x += v.x;
    y += v.y;
    empty = false;
    return *this;
}

NxVector& NxVector::operator-=(float s)
{
    x -= s;
    y -= s;
    empty = false;
    return *this;
}

NxVector& NxVector::operator-=(const NxVector& v)
{
    x -= v.x;
    y -= v.y;
    empty = false;
    return *this;
}

float NxVector::operator*(const NxVector& v) const
{
    return x * v.x + y * v.y;
}

NxVector& NxVector::operator*=(float s)
{
    x *= s;
    y *= s;
    empty = false;
    return *this;
}

NxVector& NxVector::operator/=(float s)
{
    x /= s;
    y /= s;
    empty = false;
    return *this;
}

std::ostream& NxVector::put(std::ostream& stream) const
{
    return stream << "[" << x << ", " << y << "]";
}

float NxVector::maxCoord() const
{
    return std::max(x, y);
}

float NxVector::minCoord() const
{
    return std::min(x, y);
}

NxVector NxVector::maxVec(const NxVector& v) const
{
    return NxVector(std::max(x, v.x), std::max(y, v.y));
}

NxVector NxVector::minVec(const NxVector& v) const
{
    return NxVector(std::min(x, v.x), std::min(y, v.y));
}

void NxVector::abs()
{
    x = std::fabs(x);
    y = std::fabs(y);
}

void NxVector::clip(float maxVal, float minVal)
{
    // std::clamp is undefined when its lower bound exceeds the upper one.
    if (maxVal < minVal)
        return;
    x = std::clamp(x, minVal, maxVal);
    y = std::clamp(y, minVal, maxVal);
}

void NxVector::toIntPoint()
{
    // nearbyint follows the current rounding mode; under the default one 2.5 becomes 2 and 3.5
    // becomes 4.
    x = std::nearbyint(x);
    y = std::nearbyint(y);
}

void NxVector::toIntPoint2()
{
    toIntPoint();
}

float NxVector::norm() const
{
    const float squares = x * x + y * y;
    // Squares of large coordinates overflow a float.
    if (std::isinf(squares))
        return float(std::hypot(double(x), double(y)));
    return std::sqrt(squares);
}

void NxVector::normalize()
{
    const float n = norm();
    if (n == 0)
        return;
    x /= n;
    y /= n;
}

float NxVector::euclideanDistance(const NxVector& v) const
{
    // The difference is a plain NxVector, so a third coordinate in a subclass does not count.
    return (*this - v).norm();
}

float NxVector::dot(NxVector v) const
{
    return x * v.x + y * v.y;
}

std::string NxVector::toString() const
{
    return "<" + stringify(x) + ", " + stringify(y) + ">";
}

QPointF NxVector::toQPointF() const
{
    return QPointF(x, y);
}

std::ostream& operator<<(std::ostream& stream, const NxVector& v)
{
    return v.put(stream);
}

NxVector operator-(const NxVector& a, const NxVector& b)
{
    return NxVector(a.x - b.x, a.y - b.y);
}

NxVector operator+(const NxVector& a, const NxVector& b)
{
    return NxVector(a.x + b.x, a.y + b.y);
}

NxVector operator*(const NxVector& v, float s)
{
    return NxVector(v.x * s, v.y * s);
}

NxVector operator*(float s, const NxVector& v)
{
    return v * s;
}

NxVector normalVector(const NxVector& v)
{
    return NxVector(-v.y, v.x);
}

double normAngle(double angle, double lower, double upper)
{
    if (std::fabs(angle) > 1000)
        return angle;
    const double period = upper - lower;
    // A period that is not positive would never bring the angle into range.
    if (!(period > 0))
        return angle;
    // With the range (-180, 180], 270 becomes -90 after one period of 360. The lower bound is
    // excluded, so -180 itself becomes 180.
    while (angle <= lower)
        angle += period;
    while (angle > upper)
        angle -= period;
    return angle;
}

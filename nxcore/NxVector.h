#pragma once

#include <QPointF>

#include <ostream>
#include <string>

// A 2-D vector in image pixels (y pointing down) with an "unset" flag: the
// default vector is (0, 0) and empty; anything built from coordinates or
// produced by arithmetic is not.
class NxVector
{
public:
    NxVector();
    NxVector(float x, float y);
    virtual ~NxVector();

    NxVector(const NxVector&) = default;
    NxVector& operator=(const NxVector&) = default;

    virtual bool operator==(const NxVector& v) const;
    virtual bool operator!=(const NxVector& v) const;
    // Rows first, then columns.
    virtual bool operator<(const NxVector& v) const;
    virtual NxVector& operator+=(float s);
    virtual NxVector& operator+=(const NxVector& v);
    virtual NxVector& operator-=(float s);
    virtual NxVector& operator-=(const NxVector& v);
    // Dot product.
    virtual float operator*(const NxVector& v) const;
    virtual NxVector& operator*=(float s);
    virtual NxVector& operator/=(float s);
    // "[x, y]" in the stream's number format.
    virtual std::ostream& put(std::ostream& stream) const;
    virtual float maxCoord() const;
    virtual float minCoord() const;
    virtual NxVector maxVec(const NxVector& v) const;
    virtual NxVector minVec(const NxVector& v) const;
    virtual void abs();
    // Clamps into [minVal, maxVal]; an inverted interval leaves the vector alone.
    virtual void clip(float maxVal, float minVal);
    // Rounds the coordinates in place to whole numbers, halves to even.
    virtual void toIntPoint();
    virtual void toIntPoint2();
    virtual float norm() const;
    // Scales to unit length; a zero vector stays as it is (no direction to keep).
    virtual void normalize();
    virtual float euclideanDistance(const NxVector& v) const;
    virtual float dot(NxVector v) const;
    // "<x, y>" with stringify.
    virtual std::string toString() const;
    virtual QPointF toQPointF() const;

    float x;
    float y;
    bool empty;
};

std::ostream& operator<<(std::ostream& stream, const NxVector& v);

NxVector operator-(const NxVector& a, const NxVector& b);
NxVector operator+(const NxVector& a, const NxVector& b);
NxVector operator*(const NxVector& v, float s);
NxVector operator*(float s, const NxVector& v);

// The vector turned by 90 degrees: (-v.y, v.x).
NxVector normalVector(const NxVector& v);

// Brings angle into (lower, upper] by whole periods of (upper - lower).
// Magnitudes above 1000 are returned unchanged: they are not angles but
// "unset" markers, and looping over them would take forever.
double normAngle(double angle, double lower, double upper);

/*
 * Extends the 2-D vector operations to a third coordinate, mostly by running the base version for
 * x and y and then treating z the same way.
 */
#include "nxcore/NxVector3.h"

#include "nxcore/NxStringify.h"

#include <algorithm>
#include <cmath>

NxVector3::NxVector3()
    : NxVector(), z(0)
{
}

NxVector3::NxVector3(float x, float y, float z)
    : NxVector(x, y), z(z)
{
}

NxVector3& NxVector3::operator+=(float s)
{
    // The base step also marks the vector as set.
    NxVector::operator+=(s);
    z += s;
    return *this;
}

NxVector3& NxVector3::operator-=(float s)
{
    NxVector::operator-=(s);
    z -= s;
    return *this;
}

NxVector3& NxVector3::operator/=(float s)
{
    NxVector::operator/=(s);
    z /= s;
    return *this;
}

void NxVector3::abs()
{
    NxVector::abs();
    z = std::fabs(z);
}

void NxVector3::clip(float maxVal, float minVal)
{
    if (maxVal < minVal)
        return;
    NxVector::clip(maxVal, minVal);
    z = std::clamp(z, minVal, maxVal);
}

float NxVector3::norm() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void NxVector3::normalize()
{
    // Taken once before the divisions, so all three coordinates are divided by the same length:
    // (2, 3, 6) has length 7.
    const float n = norm();
    if (n == 0)
        return;
    x /= n;
    y /= n;
    z /= n;
}

std::string NxVector3::toString() const
{
    return "<" + stringify(x) + ", " + stringify(y) + ", " + stringify(z) + ">";
}

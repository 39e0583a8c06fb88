#pragma once

#include "nxcore/NxVector.h"

// A vector with a third coordinate (used for colours). Only the operations
// below take z into account; the others act on x and y alone.
class NxVector3 : public NxVector
{
public:
    NxVector3();
    NxVector3(float x, float y, float z);

    using NxVector::operator+=;
    using NxVector::operator-=;

    NxVector3& operator+=(float s) override;
    NxVector3& operator-=(float s) override;
    NxVector3& operator/=(float s) override;
    void abs() override;
    void clip(float maxVal, float minVal) override;
    float norm() const override;
    void normalize() override;
    // "<x, y, z>" with stringify.
    std::string toString() const override;

    float z;
};

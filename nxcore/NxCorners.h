#pragma once

#include "nxcore/NxVector.h"

#include <array>
#include <vector>

class NxBox;

// The four corners of a rotated box. For an unrotated box they run top-left,
// top-right, bottom-right, bottom-left (image coordinates).
class NxCorners
{
public:
    NxCorners();
    explicit NxCorners(const NxBox& box);
    NxCorners(const NxVector& c0, const NxVector& c1, const NxVector& c2, const NxVector& c3);

    // Index 0 to 3.
    NxVector& operator[](int index);
    const NxVector& operator[](int index) const;

    // The corners in order 0 to 3.
    std::vector<NxVector> toVector() const;

    std::array<NxVector, 4> corners;
};

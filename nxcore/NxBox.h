#pragma once

#include "nxcore/NxVector.h"

#include <string>

class NxCorners;

// Rotated rectangle. The width is never smaller than the height: a taller box
// is stored turned by -pi/2 with its sides exchanged.
class NxBox
{
public:
    NxBox();
    NxBox(const NxVector& size, const NxVector& center, double angle);
    // From four corners; reading a stored box feeds them in the order 2, 3, 0, 1.
    explicit NxBox(const NxCorners& corners);
    NxBox(const NxBox& other);
    NxBox& operator=(const NxBox& other);

    // "center: <..> size: <..> angle: <degrees, 3 decimals>\n"
    std::string toString() const;

    NxVector center;
    NxVector size;  // width, height
    double angle;   // radians

private:
    void normalize();
};

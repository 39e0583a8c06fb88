/*
 * Builds rotated boxes from size, centre and angle or from four corners, and keeps the width the
 * longer side through normalize(). The fields are public, so a size changed directly is put in
 * order only by the next copy or assignment.
 */
#include "nxcore/NxBox.h"

#include "nxcore/NxCorners.h"
#include "nxcore/NxStringify.h"

#include <cmath>
#include <utility>

namespace {
const double pi = 3.14159265358979323846;
}

NxBox::NxBox()
    : angle(0)
{
}

NxBox::NxBox(const NxVector& size, const NxVector& center, double angle)
    : center(center), size(size), angle(angle)
{
    normalize();
}

NxBox::NxBox(const NxCorners& corners)
    : angle(0)
{
    // Corners (4,2), (0,2), (0,0), (4,0) give w (4,0), h (0,2), centre (2,1) and angle 0.
    const NxVector w = corners[0] - corners[1];
    const NxVector h = corners[0] - corners[3];
    center = corners[2] + w * 0.5f + h * 0.5f;
    size = NxVector(w.norm(), h.norm());
    // Most boxes of a page are upright; atan2 gives exactly 0 for them.
    if (w.y == 0 && !std::signbit(w.y) && w.x > 0)
        angle = 0;
    else
        angle = float(std::atan2(double(w.y), double(w.x)));
    normalize();
}

NxBox::NxBox(const NxBox& other)
    : center(other.center), size(other.size), angle(other.angle)
{
    normalize();
}

NxBox& NxBox::operator=(const NxBox& other)
{
    center = other.center;
    size = other.size;
    angle = other.angle;
    normalize();
    return *this;
}

void NxBox::normalize()
{
    // A 2 by 5 box at angle 0 becomes 5 by 2 at -pi/2.
    if (size.x < size.y) {
        std::swap(size.x, size.y);
        angle -= pi / 2;
    }
}

std::string NxBox::toString() const
{
    return "center: " + center.toString() + " size: " + size.toString()
           + " angle: " + stringify(angle * 180.0 / pi, 3) + "\n";
}

/*
 * Builds and copies rectangles from an upper left corner and a size, deriving the lower right
 * corner anew instead of copying it.
 */
#include "nxcore/NxRect.h"

#include "nxcore/NxDebugStream.h"

NxRect::NxRect() = default;

NxRect::NxRect(float x, float y, float width, float height)
    : upperLeft(x, y), size(width, height)
{
    updateLowerRight();
}

NxRect::NxRect(const NxVector& upperLeft, const NxVector& size)
    : upperLeft(upperLeft), size(size)
{
    updateLowerRight();
}

NxRect::NxRect(const NxRect& other)
    : upperLeft(other.upperLeft), size(other.size)
{
    updateLowerRight();
}

NxRect& NxRect::operator=(const NxRect& other)
{
    upperLeft = other.upperLeft;
    size = other.size;
    // Runs last because it reads both members assigned above.
    updateLowerRight();
    return *this;
}

void NxRect::updateLowerRight()
{
    // A negative size is tolerated: the stored files may hold one.
    if (size.x < 0 || size.y < 0)
        printDebug(1, "the size is < 0: %s\n", size.toString().c_str());
    // (10, 20) with size (30, -5) gives (40, 15).
    lowerRight = upperLeft + size;
}

/*
 * Holds a rectangle in public fields; lowerRight is derived during construction from values,
 * copying and assignment, not when a field is written.
 */
#pragma once

#include "nxcore/NxVector.h"

// Axis-parallel rectangle; lowerRight is always upperLeft + size.
class NxRect
{
public:
    NxRect();
    NxRect(float x, float y, float width, float height);
    NxRect(const NxVector& upperLeft, const NxVector& size);
    NxRect(const NxRect& other);
    NxRect& operator=(const NxRect& other);

    NxVector upperLeft;
    NxVector lowerRight;
    NxVector size;

private:
    void updateLowerRight();
};

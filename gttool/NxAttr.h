#pragma once

#include "nxcore/NxBox.h"
#include "nxcore/NxRect.h"

#include <memory>

// Geometry and level of a region. Copies are deep: a copy owns rectangles of
// its own.
class NxAttr
{
public:
    NxAttr();
    NxAttr(const NxAttr& other);
    NxAttr& operator=(const NxAttr& other);
    NxAttr(NxAttr&& other) noexcept = default;
    NxAttr& operator=(NxAttr&& other) noexcept = default;
    virtual ~NxAttr();

    // Drops the region's rectangles.
    virtual void clearGeometry();
    // Stores a copy of box turned so that its width is not below its height.
    virtual void setMinAreaRect(const NxBox& box);

    int attrType = 0;                    // 1 word, 2 line block, 3 text block, 4 page attributes
    int area = -1;                       // -1 = unset
    float orientation = -1;              // -1 = unset
    std::unique_ptr<NxRect> bbRect;      // axis-parallel bounding box, image coordinates; null = none
    std::unique_ptr<NxBox> minAreaRect;  // rotated rectangle of least area; null = none
};

/*
 * Copies, replaces and drops the two optional rectangles of a region. A null pointer means there
 * is none, so a null in the source also clears whatever the target held.
 */
#include "gttool/NxAttr.h"

NxAttr::NxAttr() = default;

NxAttr::NxAttr(const NxAttr& other)
    : attrType(other.attrType)
    , area(other.area)
    , orientation(other.orientation)
    , bbRect(other.bbRect ? new NxRect(*other.bbRect) : nullptr)
    , minAreaRect(other.minAreaRect ? new NxBox(*other.minAreaRect) : nullptr)
{
}

NxAttr& NxAttr::operator=(const NxAttr& other)
{
    if (this == &other)
        return *this;
    attrType = other.attrType;
    area = other.area;
    orientation = other.orientation;
    bbRect.reset(other.bbRect ? new NxRect(*other.bbRect) : nullptr);
    minAreaRect.reset(other.minAreaRect ? new NxBox(*other.minAreaRect) : nullptr);
    return *this;
}

NxAttr::~NxAttr() = default;

// Only the rectangles go; attrType, area and orientation keep their values.
void NxAttr::clearGeometry()
{
    bbRect.reset();
    minAreaRect.reset();
}

void NxAttr::setMinAreaRect(const NxBox& box)
{
    // The NxBox copy turns a taller-than-wide box itself.
    minAreaRect.reset(new NxBox(box));
}

#pragma once

#include "nxcore/NxVector.h"

// A line segment whose start is the end point with the smaller x.
class NxLine
{
public:
    NxLine();
    NxLine(float x1, float y1, float x2, float y2);
    NxLine(const NxVector& a, const NxVector& b);
    virtual ~NxLine() = default;
    NxLine(const NxLine&) = default;
    NxLine& operator=(const NxLine&) = default;

    // Replace one end point without reordering.
    void setStart(float x, float y);
    void setEnd(float x, float y);
    NxVector getStart() const;
    NxVector getEnd() const;
    // dy / dx; the largest float for a vertical line.
    float getSlope() const;

    // The pair of end points (one from each line) farthest apart, respectively
    // closest together; ties go to the first of start-start, start-end,
    // end-start, end-end.
    virtual NxLine maxDistLine(const NxLine& other) const;
    virtual NxLine minDistLine(const NxLine& other) const;

protected:
    void updateSlope();

    NxVector start;
    NxVector end;
    float slope;
};

/*
 * Keeps a segment's two end points with a slope cached from them, and finds the farthest or
 * closest end points of two segments. The constructors order the points by x, while the setters
 * replace one point and only refresh the slope. Both searches fill a table of four pairs, let
 * OpenCV pick the extreme and build a new line from that pair.
 */
#include "nxcore/NxLine.h"

#include <opencv2/core.hpp>

#include <limits>

NxLine::NxLine()
    : slope(0)
{
}

NxLine::NxLine(float x1, float y1, float x2, float y2)
    : NxLine(NxVector(x1, y1), NxVector(x2, y2))
{
}

NxLine::NxLine(const NxVector& a, const NxVector& b)
{
    // On equal x the second point starts the line.
    if (a.x < b.x) {
        start = a;
        end = b;
    } else {
        // NxLine(5, 1, 2, 7) starts at (2, 7) and gets the slope (1 - 7) / (5 - 2) = -2.
        start = b;
        end = a;
    }
    updateSlope();
}

void NxLine::setStart(float x, float y)
{
    start = NxVector(x, y);
    updateSlope();
}

void NxLine::setEnd(float x, float y)
{
    end = NxVector(x, y);
    updateSlope();
}

NxVector NxLine::getStart() const
{
    return start;
}

NxVector NxLine::getEnd() const
{
    return end;
}

float NxLine::getSlope() const
{
    return slope;
}

void NxLine::updateSlope()
{
    // Guards the division against zero; the substitute is positive whether the line runs up or
    // down.
    if (end.x == start.x)
        slope = std::numeric_limits<float>::max();
    else
        slope = (end.y - start.y) / (end.x - start.x);
}

namespace {

// The four end-point pairs in the order in which ties are decided.
struct EndPointPairs
{
    NxVector first[4];
    NxVector second[4];
    // A single row, so the x of a found location is the index into first and second.
    cv::Mat distances;

    EndPointPairs(const NxVector& s1, const NxVector& e1, const NxVector& s2, const NxVector& e2)
        : first{s1, s1, e1, e1}, second{s2, e2, s2, e2}, distances(1, 4, CV_32F)
    {
        for (int i = 0; i < 4; i++)
            distances.at<float>(0, i) = first[i].euclideanDistance(second[i]);
    }
};

} // namespace

NxLine NxLine::maxDistLine(const NxLine& other) const
{
    EndPointPairs pairs(start, end, other.start, other.end);
    cv::Point maxLoc;
    // minMaxLoc keeps the first position of equal values.
    cv::minMaxLoc(pairs.distances, nullptr, nullptr, nullptr, &maxLoc);
    // The constructor orders by x again, so the result may start with the point of other.
    return NxLine(pairs.first[maxLoc.x], pairs.second[maxLoc.x]);
}

NxLine NxLine::minDistLine(const NxLine& other) const
{
    EndPointPairs pairs(start, end, other.start, other.end);
    cv::Point minLoc;
    cv::minMaxLoc(pairs.distances, nullptr, nullptr, &minLoc, nullptr);
    return NxLine(pairs.first[minLoc.x], pairs.second[minLoc.x]);
}

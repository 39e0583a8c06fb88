#pragma once

#include "gttool/NxGT.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace mrk {

// The regions of a page grouped into text lines and blocks, as the page
// formats of other tools store words. Coordinates are whole pixels inside the
// image.
class NxPageLayout
{
public:
    struct Word {
        int region;                 // index into NxGT::regions
        std::vector<QPoint> outline; // at least one point
        QRect box;                  // around outline
    };
    struct Line {
        std::vector<Word> words;    // left to right
        QRect box;
        std::vector<QPoint> baseline; // two points, left end first
    };
    struct Block {
        std::vector<Line> lines;    // top to bottom
        QRect box;
    };

    // Lays out the given regions of page (all of them when regions is
    // empty): a word joins the page text line that runs through it, words
    // without one are grouped into lines by their vertical overlap; lines
    // that follow each other closely and overlap horizontally form a block.
    // size: the image in pixels; outlines are clipped into it (only to
    // non-negative coordinates when it is empty).
    static std::vector<Block> layout(const NxGT& page, QSize size, const std::vector<int>& regions = {});

    // A polygon rounded to whole pixels and clipped into size as above.
    static std::vector<QPoint> integerOutline(const std::vector<NxVector>& polygon, QSize size);
    static QRect boundingBox(const std::vector<QPoint>& points);
    static QPoint clip(double x, double y, QSize size);
};

} // namespace mrk

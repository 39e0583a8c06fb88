#pragma once

#include "nxcore/NxVector.h"

#include <QPolygonF>

#include <string>
#include <vector>

namespace mrk {

// One region of a page as the view draws and the user labels it.
class NxGtRegion
{
public:
    NxGtRegion(const std::vector<NxVector>& corners, int kind);
    NxGtRegion(const QPolygonF& polygon, int kind);

    // The outline as a polygon, image coordinates.
    QPolygonF outline() const;
    // Whether the outline holds p (image coordinates, odd-even rule).
    bool contains(const QPointF& p) const;

    int kind;                     // 1 taken from a ground-truth file, 0 drawn in the view
    bool selected = false;        // highlighted in the view
    int contentType = -1;         // 0 undefined ... 6 registration number; -1 = unset
    int tableFlag = -1;           // check-box state: 0 unchecked, 2 checked; -1 = unset
    std::string text;             // transcription (UTF-8)
    int attrType = 0;             // region level as in NxAttr; 1 word
    int area = 0;
    std::vector<NxVector> polygon; // outline, image coordinates
    // Position of the word this region was read from among the words of the
    // page's region tree (NxGT::source); -1 for a region that has no word yet.
    int sourceWord = -1;
    // Identity of the region within one session of the page, kept through
    // edits and their undo; 0 until the page's document numbers it.
    int uid = 0;
    std::string sourceId; // id of the PAGE element the region was read from; empty when none
};

} // namespace mrk

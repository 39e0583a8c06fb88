#pragma once

#include "nxcore/NxBox.h"
#include "nxcore/NxLine.h"
#include "nxcore/NxRect.h"
#include "nxcore/NxVector.h"

#include <string>
#include <vector>

class NxFontAttr;
class TiXmlElement;

namespace mrk {

class NxGT;
class NxGtRegion;

// What the ground-truth writer puts into a file for a page: the records of
// new words, roots and outlines, and the comparisons that decide whether a
// region, its outline or the page's text lines changed at all.
class NxGtMarkup
{
public:
    static bool samePoints(const std::vector<NxVector>& a, const std::vector<NxVector>& b);
    static bool sameLines(const std::vector<NxLine>& a, const std::vector<NxLine>& b);
    static bool sameRegion(const NxGtRegion& a, const NxGtRegion& b);

    // The rotated rectangle of four corners, read in the order the file reader
    // reads a stored rectangle, so that writing its corners gives them back.
    static NxBox boxOf(const std::vector<NxVector>& p);
    static NxRect boundsOf(const std::vector<NxVector>& points);
    // File regions are rotated rectangles; anything else keeps its outline.
    static bool storedAsRectangle(const NxGtRegion& region);

    // An element of "Point" children, one per point.
    static TiXmlElement pointList(const char* name, const std::vector<NxVector>& points);
    static TiXmlElement lineElement(const NxLine& line);
    // The Page element of a new file; the caller owns it.
    static TiXmlElement* newPageElement(const NxGT& page);

    // Gives a word record the outline, content type, text and table flag of a region.
    static void applyRegion(NxFontAttr& word, const NxGtRegion& region);
    // A new word for a region that has none in the file yet.
    static NxFontAttr newWord(const NxGtRegion& region);
    // The root region of a page that has none yet: the page's global attributes.
    static NxFontAttr newRoot(const NxGT& page);

    // Whether a stored imageFilename names the image: the name itself, or a
    // relative path or URL that ends in it.
    static bool namesImage(const std::string& stored, const std::string& image);
};

} // namespace mrk

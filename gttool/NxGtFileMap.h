#pragma once

#include "gttool/NxElementTree.h"
#include "gttool/NxXmlElementScan.h"
#include "gttool/NxXmlPatch.h"
#include "nxcore/NxLine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NxFontAttr;

namespace mrk {

// Where each element of a ground-truth file lies in its bytes, kept with the
// page read from (or last written to) that file, so that a save finds the
// page's words in the file without parsing it again. It belongs to the
// bytes of one digest and to the region tree read from them: a save uses it
// only when the file still has that digest and the page still has that tree.
//
// Kept small on purpose: a page of fifty thousand words has some three
// hundred thousand elements, and the full list a scan makes of them is
// several times the size of the page's regions. The points of outlines, most
// of those elements, are left out: a save keeps or replaces an outline whole.
struct NxGtFileMap
{
    struct Element
    {
        uint32_t start = 0;       // '<' of the start tag
        uint32_t startTagEnd = 0; // after the start tag
        uint32_t endTagStart = 0; // '<' of the end tag; startTagEnd for an empty-element tag
        uint32_t end = 0;         // after the end tag
        int32_t parent = -1;
        uint32_t name = 0;        // in names
    };

    std::string digest;                       // of the bytes described
    std::shared_ptr<const NxFontAttr> source; // the region tree read from them
    std::vector<NxLine> lines;                // the text lines read from them
    std::vector<Element> elements;            // in document order
    std::vector<std::string> names;           // as written, prefix included

    // The map of a scan's elements (or of one that leaves out the points of
    // outlines); null when a position does not fit in 32 bits.
    static std::shared_ptr<NxGtFileMap> of(const std::vector<NxXmlElementScan::Element>& scanned);

    // The elements as a scan of the bytes lists them, but for the points of
    // outlines; empty when bytes are not the ones described (a tag is not
    // where the map has it).
    std::vector<NxXmlElementScan::Element> expand(const std::string& bytes) const;

    // The map of result, the bytes a patch made of the bytes before (whose
    // elements a scan lists as before) by changes: attribute values, texts,
    // elements taken out, and markup put inside an element that stays (the
    // new outline of a word). Null when a change cuts through an element's
    // tags, or its markup does not stand inside one element. renumbered
    // receives, per element before, its number in the map; -1 for one taken out.
    static std::shared_ptr<NxGtFileMap> patched(const std::vector<NxXmlElementScan::Element>& before,
                                                const std::vector<NxXmlPatch::Change>& changes,
                                                std::vector<int32_t>* renumbered);

    // The map of a tree built with the places of its elements, when those
    // are places in the file's own bytes (NxElementTree::placesAreStored);
    // null otherwise.
    static std::shared_ptr<NxGtFileMap> of(const NxElementTree& tree);

    // Whether the n-th element's tags are in bytes where the map has them.
    bool placed(size_t n, const std::string& bytes) const;
};

} // namespace mrk

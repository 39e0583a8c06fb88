/*
 * Flattens the region tree of a page into the word regions the interface works with, and keeps
 * that tree as the page's source. Both createGT overloads put the tree behind a shared pointer;
 * createGTFrom then searches it for words and turns each into a region holding its index in that
 * search. Anything resolving sourceWord must therefore walk the tree in the same order. Comparison
 * uses the file name alone.
 */
#include "gttool/NxGT.h"

#include "gttool/NxGtToolLogging.h"
#include "gttool/NxFontAttr.h"
#include "nxcore/NxCorners.h"
#include "nxcore/NxStringify.h"

#include <QDebug>

#include <cstdio>
#include <memory>
#include <utility>

namespace mrk {

NxGT::NxGT() = default;

NxGT::NxGT(std::string filename)
    : filename(std::move(filename))
{
}

NxGT::~NxGT() = default;

bool NxGT::equals(const NxGT& other) const
{
    qCDebug(lcGtTool, "comparing: %s to %s", filename.c_str(), other.filename.c_str());
    return filename == other.filename;
}

bool NxGT::equals(const std::string& name) const
{
    return filename == name;
}

bool NxGT::isEmpty() const
{
    qCDebug(lcGtTool).nospace() << "formtype: " << formType;
    // A paperType of 0 (void) counts as set, so a named page with it is not empty even without
    // regions.
    return filename.empty() || (paperType == -1 && formType < 0 && regions.empty());
}

std::string NxGT::toString() const
{
    std::string s = "filename: " + filename;
    s += "\n  angle: " + stringify(angle) + " ";
    if (angleFlag == -1)
        s += "(undefined)";
    else if (angleFlag == 0)
        s += "(+/- 90)";
    // An unset quadrant gets no special case: -1 is printed as about -57.3.
    s += "\n  quadrant: " + stringify(double(quadrant) * 57.29577951308232);
    s += "\n  paper type: ";
    switch (paperType) {
    case 0: s += "void"; break;
    case 1: s += "lined"; break;
    case 2: s += "checked"; break;
    default: break;
    }
    s += "\n  writing: ";
    switch (writing) {
    case 0: s += "undefined"; break;
    case 1: s += "print"; break;
    case 2: s += "manuscript"; break;
    default: break;
    }
    s += "\n";
    return s;
}

std::vector<NxFontAttr> collectByType(const std::vector<NxFontAttr>& list, int attrType)
{
    std::vector<NxFontAttr> found;
    for (const NxFontAttr& region : list) {
        if (region.attrType == attrType) {
            found.push_back(region);
        } else if (!region.children.empty()) {
            // Matches from below are copied again at each level on the way up, subtrees included;
            // findByType does the same walk with pointers.
            std::vector<NxFontAttr> below = collectByType(region.children, attrType);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

NxGtRegion createRegion(const NxFontAttr& word)
{
    // An outline takes precedence over any rectangle the word also has.
    if (!word.polygon.empty()) {
        NxGtRegion region(word.polygon, 0);
        region.contentType = word.fontType;
        region.tableFlag = word.tableFlag;
        region.text = word.text;
        region.attrType = word.attrType;
        region.area = word.area;
        return region;
    }

    // Cached corners come first, then corners computed from the rectangle; with neither, four
    // points at the origin keep the region at four corners.
    std::vector<NxVector> corners;
    if (word.cornerCache)
        corners = word.cornerCache->toVector();
    else if (word.minAreaRect)
        corners = NxCorners(*word.minAreaRect).toVector();
    else
        corners.assign(4, NxVector(0, 0));

    // Handed over, not copied: a page builds one region per word.
    NxGtRegion region(std::vector<NxVector>(), 1);
    // The constructor takes its corners by const reference and would copy them, so the vector is
    // moved in afterwards.
    region.polygon = std::move(corners);
    region.contentType = word.fontType;
    region.tableFlag = word.tableFlag;
    region.text = word.text;
    region.attrType = word.attrType;
    region.area = word.area;
    return region;
}

namespace {

// The regions collectByType(list, attrType) copies, in the same order, without copying them.
void findByType(const std::vector<NxFontAttr>& list, int attrType, std::vector<const NxFontAttr*>& found)
{
    for (const NxFontAttr& region : list) {
        if (region.attrType == attrType)
            found.push_back(&region);
        else if (!region.children.empty())
            findByType(region.children, attrType, found);
    }
}

NxGT* createGTFrom(std::shared_ptr<const NxFontAttr> root)
{
    std::vector<const NxFontAttr*> words;
    // The search starts below the root, so the root never becomes a region itself. The pointers
    // stay valid while the tree lives unchanged.
    findByType(root->children, 1, words);

    std::unique_ptr<NxGT> gt(new NxGT());
    gt->setFilename(root->getFilename());
    gt->setImageWidth(root->getImageWidth());
    gt->setImageHeight(root->getImageHeight());
    // The page attributes are stored on the root region.
    gt->paperType = root->paperType;
    gt->formType = root->formType;

    gt->regions.reserve(words.size());
    for (size_t k = 0; k < words.size(); ++k) {
        gt->regions.push_back(createRegion(*words[k]));
        // The index runs across the whole page: two lines of 3 and 2 words give 0 to 4.
        gt->regions.back().sourceWord = int(k);
    }
    // Must follow the last read through root, which is null after the move.
    gt->source = std::move(root);
    return gt.release();
}

} // namespace

NxGT* createGT(const NxFontAttr& root)
{
    // The deep copy keeps later changes to the caller's tree out of the page.
    return createGTFrom(std::make_shared<const NxFontAttr>(root));
}

NxGT* createGT(NxFontAttr&& root)
{
    return createGTFrom(std::make_shared<const NxFontAttr>(std::move(root)));
}

} // namespace mrk

#pragma once

#include "gttool/NxGtRegion.h"
#include "gttool/NxPageText.h"
#include "nxcore/NxLine.h"

#include <memory>
#include <string>
#include <vector>

class NxFontAttr;

namespace mrk {

struct NxGtFileMap;

// The ground truth of one page as the interface works with it: a flat list of
// regions and the page's text lines.
class NxGT
{
public:
    NxGT();
    explicit NxGT(std::string filename);
    virtual ~NxGT();

    NxGT(const NxGT&) = default;
    NxGT& operator=(const NxGT&) = default;

    // Prints both file names to stdout; pages of the same image are equal.
    virtual bool equals(const NxGT& other) const;
    virtual bool equals(const std::string& name) const;
    // Throws NxCastException when a number cannot be converted.
    virtual std::string toString() const;

    // Nothing worth storing: no image, or no page attributes and no regions.
    bool isEmpty() const;

    std::string getFilename() const { return filename; }
    void setFilename(const std::string& name) { filename = name; }
    void setImageWidth(int width) { imageWidth = width; }
    void setImageHeight(int height) { imageHeight = height; }

    std::string filename;          // image file name, without folder
    double angle = 0;              // skew of the page
    int imageWidth = 0;            // pixels
    int imageHeight = 0;           // pixels
    int quadrant = -1;
    int angleFlag = -1;            // -1 undefined, 0 angle known only modulo 90 degrees
    int paperType = -1;            // 0 void, 1 lined, 2 checked; -1 = unset
    int writing = -1;              // 0 undefined, 1 print, 2 manuscript; -1 = unset
    int formType = -1;             // row of the form-type list; -1 = unset
    std::vector<NxGtRegion> regions; // drawing and reading order
    std::vector<NxLine> textLines;   // image coordinates
    // The region tree the page was built from, shared by copies and never
    // changed; saving finds the page's words in the file through it. Null for
    // a page that had no ground truth.
    std::shared_ptr<const NxFontAttr> source;
    // Hex SHA-1 of the ground-truth file's bytes as read; empty for a page
    // that had no file.
    std::string fileDigest;
    // Where the elements of that file lie, so that a save patches it without
    // parsing it again; null when the reading could not tell. Used only
    // while the file has fileDigest and the page has source.
    std::shared_ptr<const NxGtFileMap> fileMap;
    // The PAGE file of another tool the page was read from and is saved back
    // into; empty for the program's own ground-truth file.
    std::string pageFile;
    // The PAGE schema version of pageFile ("2019-07-15"); empty when its
    // namespace names none.
    std::string pageVersion;
    // pageFile describes the image at another size (a cropped or scaled
    // derivative of the same scan): its coordinates times these factors are
    // the image's. Saving divides them out again.
    double pageScaleX = 1.0;
    double pageScaleY = 1.0;
    // Ids of that file's elements the page was read from or last wrote, in
    // region order: a save removes only these when their regions are gone.
    std::vector<std::string> pageSourceIds;
    // The page's reference text with the splits its regions write marked;
    // not part of the ground-truth file.
    NxPageText referenceText;
};

// The page ground truth of a region tree: one region per word. The caller
// owns the result.
NxGT* createGT(const NxFontAttr& root);
// The same taking the tree over (it becomes the page's source) without a copy.
NxGT* createGT(NxFontAttr&& root);

// The region of one word: kind 1 with the corners of its rotated rectangle,
// or kind 0 with its outline when it was stored as a polygon.
NxGtRegion createRegion(const NxFontAttr& word);

// Depth first, in document order: regions of the wanted level, without
// searching below a match.
std::vector<NxFontAttr> collectByType(const std::vector<NxFontAttr>& list, int attrType);

} // namespace mrk

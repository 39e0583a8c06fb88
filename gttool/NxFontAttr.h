#pragma once

#include "gttool/NxAttr.h"
#include "gttool/NxXmlData.h"
#include "nxcore/NxCorners.h"
#include "nxcore/NxVector3.h"

#include <opencv2/core.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

// One region of a page (the page's global attributes, a text block, a line
// block or a word) with its rectangles, attributes and sub-regions. Stored as
// nested "AttrRegion" elements. Copies are deep; a pointer into children is
// valid only until that vector changes.
class NxFontAttr : public NxAttr, public NxXmlData
{
public:
    NxFontAttr();
    NxFontAttr(const NxFontAttr& other);
    NxFontAttr& operator=(const NxFontAttr& other);
    // Moves take the rectangles and sub-regions over: a growing list of
    // regions moves its elements instead of copying whole subtrees.
    NxFontAttr(NxFontAttr&& other) noexcept;
    NxFontAttr& operator=(NxFontAttr&& other) noexcept;
    ~NxFontAttr() override;

    void clearGeometry() override;
    // Also rebuilds cornerCache from the stored (turned) box.
    void setMinAreaRect(const NxBox& box) override;

    // A region counts as empty until it has a content type; an empty region
    // takes the next "AttrRegion" element into itself instead of a child.
    bool isEmpty() const override;
    NxFontAttr* fromAttributeMap(const std::string& name, const NxAttributeMap& attrs, bool& descend) override;
    // Room for the sub-regions about to be read: a line of a page holds
    // many words, and each move of the list moves all of them.
    void expectChildren(size_t count) override { children.reserve(children.size() + count); }
    NxFontAttr* nextElement(std::string& name, NxAttributeMap& attrs, int& level) override;
    // Human-readable report of the region (not its children).
    std::string toString() const override;

    // Most points an outline may have; a longer one is left out when read.
    static constexpr size_t maxOutlinePoints = 100000;

    // The value fontAngleRad holds while the slant is unknown.
    static constexpr double unsetAngle = 2.2250738585072014e-308;

    std::unique_ptr<NxCorners> cornerCache; // corners of minAreaRect, kept for drawing; also the scratch set while reading
    cv::Mat classVoting;                    // 1 x 3, CV_32F; read from files, never written
    float fontSize = -1;                    // -1 = unset
    double fontAngleRad = unsetAngle;       // slant of the writing, radians
    float accuracy = 0;                     // 0 to 1; read only
    int fontType = -1;                      // 0 no text, 1 print, 2 manuscript (panels use 1 to 6); -1 = unset
    std::array<float, 3> colorRGB{{0, 0, 0}}; // foreground red, green, blue; written only when no component is 0
    int formatting = 0;
    int formAcc = 0;
    std::string text;                       // transcription (UTF-8)
    int paperType = -1;                     // 0 void, 1 lined, 2 checked; -1 = unset
    NxVector3 bgColor;                      // background colour; empty = unset
    float medianWordHeight = 0;
    bool isMinAreaRect = true;
    std::vector<NxFontAttr> children;       // sub-regions in document order
    float lineFreq = -1;                    // read only; -1 = unset
    int formType = -1;                      // form type of the page, on its root region; -1 = unset
    int tableFlag = -1;                     // check-box state: 0 unchecked, 2 checked; -1 = unset
    std::vector<NxVector> polygon;          // outline of a region drawn as a polygon, in order; empty otherwise

private:
    NxAttributeMap attributes() const;
    void readAttributes(const NxAttributeMap& attrs);
    void readPoint(const NxAttributeMap& attrs);
    void startChildren();
    // After the rectangles: the outline, if any, then the sub-regions.
    void startPolygonOrChildren();
    // Ends a point list of an outline, which has no fixed length.
    void closeOpenPolygon();
    // Starts reading a point list: the rectangle's, the box's or the outline's.
    void openPointList(int expected);
    // Reports a refused point list, once per list.
    void refusePointList(const std::string& why);

    // Makes classVoting a copy of from, held in votes when it has the
    // usual 1 x 3 CV_32F shape.
    void copyVotes(const cv::Mat& from);
    // Takes over other's classVoting, copying what other holds in its votes.
    void takeVotes(NxFontAttr& other);

    // The point list being read holds a refused point: it is left out.
    bool pointListRefused = false;
    // The values of classVoting while it is the region's own 1 x 3 matrix:
    // a page has thousands of regions, and a matrix of its own would cost
    // each of them two allocations.
    float votes[3] = {0, 0, 0};
};

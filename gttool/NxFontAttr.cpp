/*
 * Holds one text region with its nested child regions and converts it to and from XML, one element
 * at a time. For writing, nextElement is called repeatedly and steps through the region, its
 * rectangle, bounding box, outline and children, keeping its place in iterState and counterStack.
 * For reading, fromAttributeMap takes the elements in document order and readPoint fills the open
 * point list. The two directions use counterStack differently, so resetIterator has to come before
 * either. The copy and move members take special care of classVoting, which can point into the
 * region's own memory.
 */
#include "gttool/NxFontAttr.h"

#include "gttool/NxXmlValue.h"
#include "nxcore/NxStringify.h"

#include <cstring>

namespace {

const double pi = 3.14159265358979323846;

// Default element name of a region, written by nextElement and compared in fromAttributeMap. With
// another value, regions in existing files would no longer be recognised.
const char regionTag[] = "AttrRegion";

// Whether s is literal: a length check and a compare of known size, for the
// names asked for at every element of a page.
template <size_t N>
bool named(const std::string& s, const char (&literal)[N])
{
    // N counts the terminating zero: for "Point" it is 6, so the string must have 5 characters.
    return s.size() == N - 1 && std::memcmp(s.data(), literal, N - 1) == 0;
}

NxAttributeMap pointAttributes(const NxVector& p)
{
    NxAttributeMap attrs;
    attrs["x"] = NxXmlValue::toText(p.x);
    attrs["y"] = NxXmlValue::toText(p.y);
    return attrs;
}

} // namespace

// classVoting starts as a 1x3 float header over the votes array, without an allocation and without
// owning that memory. Copying just the header would leave a copy pointing into another region, so
// copies and moves have to treat it separately.
NxFontAttr::NxFontAttr()
    : classVoting(1, 3, CV_32F, votes)
{
    attrType = 1;
    tag = regionTag;
}

// classVoting is missing from the list because copyVotes fills it. A field added to the class must
// be added here, in the move constructor and in both assignments, or its value is silently lost.
NxFontAttr::NxFontAttr(const NxFontAttr& other)
    : NxAttr(other)
    , NxXmlData(other)
    , cornerCache(other.cornerCache ? new NxCorners(*other.cornerCache) : nullptr)
    , fontSize(other.fontSize)
    , fontAngleRad(other.fontAngleRad)
    , accuracy(other.accuracy)
    , fontType(other.fontType)
    , colorRGB(other.colorRGB)
    , formatting(other.formatting)
    , formAcc(other.formAcc)
    , text(other.text)
    , paperType(other.paperType)
    , bgColor(other.bgColor)
    , medianWordHeight(other.medianWordHeight)
    , isMinAreaRect(other.isMinAreaRect)
    , children(other.children)
    , lineFreq(other.lineFreq)
    , formType(other.formType)
    , tableFlag(other.tableFlag)
    , polygon(other.polygon)
    , pointListRefused(other.pointListRefused)
{
    copyVotes(other.classVoting);
}

NxFontAttr& NxFontAttr::operator=(const NxFontAttr& other)
{
    if (this == &other)
        return *this;
    // Copy the children first: other may be one of our own descendants.
    std::vector<NxFontAttr> newChildren(other.children);
    NxAttr::operator=(other);
    NxXmlData::operator=(other);
    cornerCache.reset(other.cornerCache ? new NxCorners(*other.cornerCache) : nullptr);
    copyVotes(other.classVoting);
    fontSize = other.fontSize;
    fontAngleRad = other.fontAngleRad;
    accuracy = other.accuracy;
    fontType = other.fontType;
    colorRGB = other.colorRGB;
    formatting = other.formatting;
    formAcc = other.formAcc;
    text = other.text;
    paperType = other.paperType;
    bgColor = other.bgColor;
    medianWordHeight = other.medianWordHeight;
    isMinAreaRect = other.isMinAreaRect;
    lineFreq = other.lineFreq;
    formType = other.formType;
    tableFlag = other.tableFlag;
    polygon = other.polygon;
    pointListRefused = other.pointListRefused;
    children.swap(newChildren);
    return *this;
}

// Each base takes only its own part of other, so the fields read after that still hold their
// values. Being noexcept lets std::vector move regions when children grows; otherwise it would
// copy whole subtrees.
NxFontAttr::NxFontAttr(NxFontAttr&& other) noexcept
    : NxAttr(std::move(other))
    , NxXmlData(std::move(other))
    , cornerCache(std::move(other.cornerCache))
    , fontSize(other.fontSize)
    , fontAngleRad(other.fontAngleRad)
    , accuracy(other.accuracy)
    , fontType(other.fontType)
    , colorRGB(other.colorRGB)
    , formatting(other.formatting)
    , formAcc(other.formAcc)
    , text(std::move(other.text))
    , paperType(other.paperType)
    , bgColor(other.bgColor)
    , medianWordHeight(other.medianWordHeight)
    , isMinAreaRect(other.isMinAreaRect)
    , children(std::move(other.children))
    , lineFreq(other.lineFreq)
    , formType(other.formType)
    , tableFlag(other.tableFlag)
    , polygon(std::move(other.polygon))
    , pointListRefused(other.pointListRefused)
{
    takeVotes(other);
}

NxFontAttr& NxFontAttr::operator=(NxFontAttr&& other) noexcept
{
    if (this == &other)
        return *this;
    // Take the children out first: other may be one of our own descendants,
    // which lives until our old children go at the end.
    std::vector<NxFontAttr> newChildren(std::move(other.children));
    NxAttr::operator=(std::move(other));
    NxXmlData::operator=(std::move(other));
    cornerCache = std::move(other.cornerCache);
    takeVotes(other);
    fontSize = other.fontSize;
    fontAngleRad = other.fontAngleRad;
    accuracy = other.accuracy;
    fontType = other.fontType;
    colorRGB = other.colorRGB;
    formatting = other.formatting;
    formAcc = other.formAcc;
    text = std::move(other.text);
    paperType = other.paperType;
    bgColor = other.bgColor;
    medianWordHeight = other.medianWordHeight;
    isMinAreaRect = other.isMinAreaRect;
    lineFreq = other.lineFreq;
    formType = other.formType;
    tableFlag = other.tableFlag;
    polygon = std::move(other.polygon);
    pointListRefused = other.pointListRefused;
    children.swap(newChildren);
    return *this;
}

NxFontAttr::~NxFontAttr() = default;

// Three floats in one row go into votes, and the header is pointed at this region's array again. A
// matrix of another shape or type does not fit there and gets storage of its own through clone.
void NxFontAttr::copyVotes(const cv::Mat& from)
{
    if (from.dims == 2 && from.rows == 1 && from.cols == 3 && from.type() == CV_32F) {
        // Read before writing: from may be this region's own matrix.
        const float a = from.at<float>(0, 0);
        const float b = from.at<float>(0, 1);
        const float c = from.at<float>(0, 2);
        votes[0] = a;
        votes[1] = b;
        votes[2] = c;
        classVoting = cv::Mat(1, 3, CV_32F, votes);
    } else {
        classVoting = from.clone();
    }
}

void NxFontAttr::takeVotes(NxFontAttr& other)
{
    // Other's storage goes with other; a matrix of its own can be taken over.
    if (other.classVoting.data == reinterpret_cast<const uchar*>(other.votes))
        copyVotes(other.classVoting);
    else
        classVoting = std::move(other.classVoting);
}

void NxFontAttr::clearGeometry()
{
    NxAttr::clearGeometry();
    cornerCache.reset();
}

// The corners are computed from minAreaRect after the base call, so that call has to come first
// and leave the box set.
void NxFontAttr::setMinAreaRect(const NxBox& box)
{
    NxAttr::setMinAreaRect(box);
    cornerCache.reset(new NxCorners(*minAreaRect));
}

// fontType alone decides. fromAttributeMap relies on this: a region element fills an empty region
// but becomes a child of one that has a fontType, so a region whose fontType is still -1 can be
// filled again.
bool NxFontAttr::isEmpty() const
{
    return fontType == -1;
}

// Unset fields are left out, so whoever reads the file must take an absent attribute as the
// default. The unset value differs by field: -1 for area or fontSize, for example, but 0 for
// formAcc and formatting. attrType is written in every case.
NxAttributeMap NxFontAttr::attributes() const
{
    using NxXmlValue::toText;
    NxAttributeMap attrs;
    if (area != -1)
        attrs["area"] = toText(area);
    attrs["attrType"] = toText(attrType);
    if (!bgColor.empty || bgColor.x != 0 || bgColor.y != 0)
        attrs["bgColor"] = toText(bgColor.x) + "," + toText(bgColor.y) + "," + toText(bgColor.z);
    // Zero in any channel means the colour was never measured.
    if (colorRGB[0] != 0 && colorRGB[1] != 0 && colorRGB[2] != 0)
        attrs["colorRGB"] = toText(colorRGB[0]) + "," + toText(colorRGB[1]) + "," + toText(colorRGB[2]);
    if (fontAngleRad != unsetAngle)
        attrs["fontAngleRad"] = toText(fontAngleRad);
    if (fontSize != -1)
        attrs["fontSize"] = toText(fontSize);
    if (fontType != -1)
        attrs["fontType"] = toText(fontType);
    if (formAcc != 0)
        attrs["formAcc"] = toText(formAcc);
    if (formType != -1)
        attrs["formType"] = toText(formType);
    if (formatting != 0)
        attrs["formatting"] = toText(formatting);
    if (!isMinAreaRect)
        attrs["isMinAreaRect"] = "0";
    if (medianWordHeight != 0)
        attrs["medianWordHeight"] = toText(medianWordHeight);
    if (orientation != -1)
        attrs["orientation"] = toText(orientation);
    if (paperType != -1)
        attrs["paperType"] = toText(paperType);
    if (tableFlag != -1)
        attrs["tableFlag"] = toText(tableFlag);
    if (!text.empty())
        attrs["text"] = text;
    return attrs;
}

// An empty outline gets no Polygon element at all. The outline comes after both rectangles and
// before the children, so states 7 and 8 run before 5 despite their numbers.
void NxFontAttr::startPolygonOrChildren()
{
    if (polygon.empty())
        startChildren();
    else
        iterState = 7;
}

// Also called when there are no children: state 5 then finds a count of 0 and closes the region, a
// step that must not be skipped.
void NxFontAttr::startChildren()
{
    childTotal = int(children.size());
    counterStack.push_back(childTotal);
    iterState = 5;
}

// A null return means that name, attrs and level describe the step: level 1 opens an element, 0 is
// a point and -1 closes the open element. A non-null return is a child to be stepped through
// first, and the out arguments are untouched. A region with only a bounding box gives its tag at
// level 1, BBRect at 1, two Points at 0, then -1 for BBRect and -1 for the region.
NxFontAttr* NxFontAttr::nextElement(std::string& name, NxAttributeMap& attrs, int& level)
{
    switch (iterState) {
    case 0:
        name = tag;
        attrs = attributes();
        level = 1;
        if (minAreaRect)
            iterState = 1;
        else if (bbRect)
            iterState = 3;
        else
            startPolygonOrChildren();
        return nullptr;

    case 1:
        name = "minAreaRect";
        attrs.clear();
        level = 1;
        // The counter holds the points still to come and childTotal the full number; their
        // difference is the next index, from 4 - 4 = 0 to 4 - 1 = 3. One childTotal is enough
        // because a region's lists follow one another.
        counterStack.push_back(4);
        childTotal = 4;
        iterState = 2;
        return nullptr;

    case 2:
        if (minAreaRect && !counterStack.empty() && counterStack.back() > 0) {
            const NxCorners corners(*minAreaRect);
            name = "Point";
            attrs = pointAttributes(corners[childTotal - counterStack.back()]);
            level = 0;
            --counterStack.back();
            return nullptr;
        }
        name.clear();
        level = -1;
        if (!counterStack.empty())
            counterStack.pop_back();
        if (bbRect)
            iterState = 3;
        else
            startPolygonOrChildren();
        return nullptr;

    case 3:
        name = "BBRect";
        attrs.clear();
        level = 1;
        counterStack.push_back(2);
        childTotal = 2;
        iterState = 4;
        return nullptr;

    case 4:
        if (bbRect && !counterStack.empty() && counterStack.back() > 0) {
            const bool first = childTotal - counterStack.back() == 0;
            name = "Point";
            attrs = pointAttributes(first ? bbRect->upperLeft : bbRect->lowerRight);
            level = 0;
            --counterStack.back();
            return nullptr;
        }
        name.clear();
        level = -1;
        if (!counterStack.empty())
            counterStack.pop_back();
        startPolygonOrChildren();
        return nullptr;

    case 5:
        if (!counterStack.empty() && counterStack.back() > 0) {
            const size_t index = size_t(childTotal - counterStack.back());
            // Counted down before the child is returned, so that the next call goes on with the
            // following one. For three children the index runs 0, 1, 2, and the fourth call closes
            // the region. The returned pointer leads into children, so that list must not change
            // while a child is being written.
            --counterStack.back();
            if (index < children.size()) {
                NxFontAttr* child = &children[index];
                // A child written before rests at its last step; start it
                // afresh so that a record can be written more than once.
                child->resetIterator();
                return child;
            }
        }
        name.clear();
        level = -1;
        if (!counterStack.empty())
            counterStack.pop_back();
        iterState = 6;
        return nullptr;

    case 7:
        name = "Polygon";
        attrs.clear();
        level = 1;
        childTotal = int(polygon.size());
        counterStack.push_back(childTotal);
        iterState = 8;
        return nullptr;

    case 8:
        if (!counterStack.empty() && counterStack.back() > 0) {
            const size_t index = size_t(childTotal - counterStack.back());
            name = "Point";
            attrs = pointAttributes(index < polygon.size() ? polygon[index] : NxVector());
            level = 0;
            --counterStack.back();
            return nullptr;
        }
        name.clear();
        level = -1;
        if (!counterStack.empty())
            counterStack.pop_back();
        startChildren();
        return nullptr;

    default:
        name.clear();
        level = -1;
        return nullptr;
    }
}

namespace {

// Stands for the attribute name so that readAttributes can use a switch. A new attribute needs an
// entry here, a comparison under its first letter in regionKey and a case in readAttributes.
enum class RegionKey {
    unknown, attrType, area, fontType, formatting, formAcc, formType, tableFlag, paperType, orientation,
    fontSize, accuracy, medianWordHeight, lineFreq, fontAngleRad, isMinAreaRect, text, colorRGB, bgColor,
    classVoting
};

// Every element of a page asks for its attributes: the first letter picks
// the few names worth comparing.
RegionKey regionKey(const std::string& key)
{
    if (key.empty())
        return RegionKey::unknown;
    switch (key[0]) {
    case 'a':
        return named(key, "attrType") ? RegionKey::attrType
               : named(key, "area")   ? RegionKey::area
               : named(key, "accuracy") ? RegionKey::accuracy
                                        : RegionKey::unknown;
    case 'b': return named(key, "bgColor") ? RegionKey::bgColor : RegionKey::unknown;
    case 'c':
        return named(key, "colorRGB")      ? RegionKey::colorRGB
               : named(key, "classVoting") ? RegionKey::classVoting
                                           : RegionKey::unknown;
    case 'f':
        return named(key, "fontType")       ? RegionKey::fontType
               : named(key, "formatting")   ? RegionKey::formatting
               : named(key, "formAcc")      ? RegionKey::formAcc
               : named(key, "formType")     ? RegionKey::formType
               : named(key, "fontSize")     ? RegionKey::fontSize
               : named(key, "fontAngleRad") ? RegionKey::fontAngleRad
                                            : RegionKey::unknown;
    case 'i': return named(key, "isMinAreaRect") ? RegionKey::isMinAreaRect : RegionKey::unknown;
    case 'l': return named(key, "lineFreq") ? RegionKey::lineFreq : RegionKey::unknown;
    case 'm': return named(key, "medianWordHeight") ? RegionKey::medianWordHeight : RegionKey::unknown;
    case 'o': return named(key, "orientation") ? RegionKey::orientation : RegionKey::unknown;
    case 'p': return named(key, "paperType") ? RegionKey::paperType : RegionKey::unknown;
    case 't':
        return named(key, "text")        ? RegionKey::text
               : named(key, "tableFlag") ? RegionKey::tableFlag
                                         : RegionKey::unknown;
    default: return RegionKey::unknown;
    }
}

} // namespace

// Unknown names are skipped, and no case depends on another, so the order of the attributes does
// not matter. accuracy, lineFreq and classVoting are accepted here although attributes() does not
// write them.
void NxFontAttr::readAttributes(const NxAttributeMap& attrs)
{
    using NxXmlValue::read;
    for (const auto& entry : attrs) {
        const std::string& value = entry.second;
        switch (regionKey(entry.first)) {
        case RegionKey::attrType: read(value, attrType); break;
        case RegionKey::area: read(value, area); break;
        case RegionKey::fontType: read(value, fontType); break;
        case RegionKey::formatting: read(value, formatting); break;
        case RegionKey::formAcc: read(value, formAcc); break;
        case RegionKey::formType: read(value, formType); break;
        case RegionKey::tableFlag: read(value, tableFlag); break;
        case RegionKey::paperType: read(value, paperType); break;
        case RegionKey::orientation: read(value, orientation); break;
        case RegionKey::fontSize: read(value, fontSize); break;
        case RegionKey::accuracy: read(value, accuracy); break;
        case RegionKey::medianWordHeight: read(value, medianWordHeight); break;
        case RegionKey::lineFreq: read(value, lineFreq); break;
        case RegionKey::fontAngleRad: read(value, fontAngleRad); break;
        case RegionKey::isMinAreaRect: read(value, isMinAreaRect); break;
        case RegionKey::text: NxXmlValue::readWord(value, text); break;
        case RegionKey::colorRGB: NxXmlValue::readTriple(value, colorRGB[0], colorRGB[1], colorRGB[2]); break;
        case RegionKey::bgColor: NxXmlValue::readTriple(value, bgColor.x, bgColor.y, bgColor.z); break;
        case RegionKey::classVoting:
            // The at<float> calls below need a 1x3 float matrix to write into. A replacement made
            // here has its own memory instead of votes, which is the case where takeVotes moves
            // the matrix.
            if (classVoting.rows != 1 || classVoting.cols != 3 || classVoting.type() != CV_32F)
                classVoting = cv::Mat::zeros(1, 3, CV_32F);
            NxXmlValue::readTriple(value, classVoting.at<float>(0, 0), classVoting.at<float>(0, 1),
                                   classVoting.at<float>(0, 2));
            break;
        case RegionKey::unknown: break;
        }
    }
}

// While reading, counterStack holds a pair: points done and points expected, with 0 expected for
// an outline of open length. An unfinished rectangle is not closed here. If a BBRect follows after
// one corner, the stack holds 1, 4, 0, 2, and readPoint ignores points because the size is not 2.
void NxFontAttr::openPointList(int expected)
{
    closeOpenPolygon();
    pointListRefused = false;
    // Both at once: one allocation for a region's first list.
    counterStack.insert(counterStack.end(), {0, expected});
}

// Only the first reason in a list is reported. The flag drops the list but not the region, and
// openPointList clears it for the next list.
void NxFontAttr::refusePointList(const std::string& why)
{
    if (pointListRefused)
        return;
    pointListRefused = true;
    const int expected = counterStack.size() == 2 ? counterStack[1] : -1;
    const char* list = expected == 4 ? "rectangle" : expected == 2 ? "bounding box" : "outline";
    addProblem(why + ": its " + list + " is left out");
}

void NxFontAttr::readPoint(const NxAttributeMap& attrs)
{
    // Points count only inside exactly one open point list.
    if (counterStack.size() != 2)
        return;
    // A reference into counterStack, so the count lives on from call to call. It must not be used
    // after the clear() calls below.
    int& done = counterStack[0];
    const int expected = counterStack[1];

    // A missing coordinate reads as -1; one that is there must be usable.
    float x = -1;
    float y = -1;
    std::string why;
    bool usable = true;
    const auto xIt = attrs.find("x");
    if (xIt != attrs.end())
        usable = NxXmlValue::readCoordinate("x", xIt->second, x, why);
    const auto yIt = attrs.find("y");
    // y is not looked at once x has failed, so why keeps the reason for x.
    if (usable && yIt != attrs.end())
        usable = NxXmlValue::readCoordinate("y", yIt->second, y, why);
    if (!usable)
        refusePointList(why);

    if (expected == 4) {
        if (!cornerCache)
            cornerCache.reset(new NxCorners());
        // Corners were written 0, 1, 2, 3; the box is rebuilt from 2, 3, 0, 1.
        static const int slot[4] = {2, 3, 0, 1};
        // Guards the slot lookup: the first point, with done 0, lands in slot 2, and the third,
        // with done 2, in slot 0.
        if (done < 0 || done > 3)
            return;
        (*cornerCache)[slot[done]] = NxVector(x, y);
        ++done;
        if (done == 4) {
            // Refused points were counted too, so the list still closes after four. The box is
            // made only from four usable corners; a list cut short or refused leaves minAreaRect
            // null.
            if (!pointListRefused)
                minAreaRect.reset(new NxBox(*cornerCache));
            cornerCache.reset();
            counterStack.clear();
        }
    } else if (expected == 0) {
        // Checked before adding, so exactly maxOutlinePoints points are accepted, and one more
        // drops the whole outline, not just the surplus.
        if (!pointListRefused && polygon.size() >= maxOutlinePoints)
            refusePointList("it has more than " + std::to_string(maxOutlinePoints) + " points");
        if (pointListRefused)
            polygon.clear();
        else
            polygon.emplace_back(x, y);
    } else if (expected == 2) {
        // A bad first point still counts, so the second one closes the list. A bad second point
        // also discards the corner already stored.
        if (pointListRefused) {
            bbRect.reset();
            if (done == 0)
                ++done;
            else
                counterStack.clear();
            return;
        }
        if (!bbRect)
            bbRect.reset(new NxRect());
        if (done == 0) {
            bbRect->upperLeft = NxVector(x, y);
            ++done;
        } else {
            bbRect->lowerRight = NxVector(x, y);
            // Corners (10, 20) and (110, 50) give a size of 100 by 30.
            bbRect->size = bbRect->lowerRight - bbRect->upperLeft;
            counterStack.clear();
        }
    }
}

void NxFontAttr::closeOpenPolygon()
{
    if (counterStack.size() == 2 && counterStack[1] == 0)
        counterStack.clear();
}

// Returns the region that took the element: this one or, for a nested region, the new child, whose
// points must then go to the child. descend stays false for names not known here, and such an
// element changes nothing.
NxFontAttr* NxFontAttr::fromAttributeMap(const std::string& name, const NxAttributeMap& attrs, bool& descend)
{
    descend = false;
    // Points first: four of five elements of a page are points.
    if (named(name, "Point")) {
        descend = true;
        readPoint(attrs);
        return this;
    }
    if (name == tag) {
        descend = true;
        NxFontAttr* target = this;
        if (!isEmpty()) {
            // Growing the list may move the children already in it, so a pointer returned for an
            // earlier sibling must not be used after this.
            children.emplace_back();
            target = &children.back();
        }
        target->readAttributes(attrs);
        return target;
    }
    if (named(name, "minAreaRect")) {
        descend = true;
        minAreaRect.reset();
        openPointList(4);
        cornerCache.reset(new NxCorners());
        return this;
    }
    if (named(name, "BBRect")) {
        descend = true;
        openPointList(2);
        bbRect.reset(new NxRect());
        return this;
    }
    if (named(name, "Polygon")) {
        // An outline has as many points as it has; its list stays open
        // until another list starts.
        descend = true;
        openPointList(0);
        polygon.clear();
        return this;
    }
    return this;
}

std::string NxFontAttr::toString() const
{
    std::string indent;
    std::string head;
    switch (attrType) {
    case 1: indent = "      "; head = "WORD"; break;
    case 2: indent = "    "; head = "LINE BLOCK"; break;
    case 3: indent = "  "; head = "TEXT BLOCK"; break;
    case 4: indent = " "; head = "GLOBAL ATTRIBUTES"; break;
    default: break;
    }

    std::string s = indent + head;
    switch (fontType) {
    case 0: s += " (no text: "; break;
    case 1: s += " (print: "; break;
    case 2: s += " (manuscript: "; break;
    default: s += " (UNKNOWN: " + stringify(fontType) + " "; break;
    }
    s += stringify(accuracy * 100, 1.0) + "%) " + "\n";

    s += indent;
    // Without a box the angle is printed instead, turned from radians to degrees: pi / 2 becomes
    // 90.
    if (minAreaRect)
        s += minAreaRect->toString();
    else
        s += "font angle: " + stringify(fontAngleRad * 180.0 / pi, 2.0);

    s += " | size: " + stringify(fontSize, 2.0);
    s += " | area: " + stringify(area);
    s += " | color: " + stringify(colorRGB[0], 0.0) + " " + stringify(colorRGB[1], 0.0) + " "
         + stringify(colorRGB[2], 0.0);

    // Reading v[0] to v[2] needs three floats side by side in memory. A continuous 3x1 matrix
    // passes as well as the usual 1x3 one; anything else is left out of the text.
    if (classVoting.total() == 3 && classVoting.type() == CV_32F && classVoting.isContinuous()) {
        const float* v = classVoting.ptr<float>(0);
        s += " | voting: (" + stringify(v[0], 3.0) + " " + stringify(v[1], 3.0) + " "
             + stringify(v[2], 3.0) + ")\n";
    } else {
        s += "\n";
    }

    if (attrType == 3 || attrType == 4) {
        s += indent + "line frequency: " + stringify(lineFreq) + " formatting: " + stringify(formatting)
             + " formatting acc: " + stringify(formAcc) + "\n";
    }
    s += indent + "\n";
    return s;
}

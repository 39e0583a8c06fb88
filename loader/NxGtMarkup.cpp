/*
 * Turns regions, lines and page data into the values and XML elements of a ground-truth file, and
 * tells whether two such values are the same. Every function works from its arguments alone, with
 * no state between calls. A region reaches a word through newWord(), which sets what only a new
 * word needs and leaves the rest to applyRegion(), also usable on an existing word. There
 * storedAsRectangle() decides between a rotated box made by boxOf() and a plain polygon, and
 * boundsOf() gives the upright bounds.
 */
#include "loader/NxGtMarkup.h"

#include "gttool/NxFontAttr.h"
#include "gttool/NxGT.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxCorners.h"

#include <QString>
#include <QUrl>

#include <tinyxml.h>

#include <algorithm>

namespace mrk {

// Coordinates are compared exactly and in order, so the same outline started at another corner
// counts as different.
bool NxGtMarkup::samePoints(const std::vector<NxVector>& a, const std::vector<NxVector>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    }
    return true;
}

bool NxGtMarkup::sameLines(const std::vector<NxLine>& a, const std::vector<NxLine>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Direction counts: a line from A to B is not the same as one from B to A.
        if (!samePoints({a[i].getStart(), a[i].getEnd()}, {b[i].getStart(), b[i].getEnd()}))
            return false;
    }
    return true;
}

bool NxGtMarkup::sameRegion(const NxGtRegion& a, const NxGtRegion& b)
{
    return a.kind == b.kind && a.contentType == b.contentType && a.tableFlag == b.tableFlag && a.text == b.text
           && a.attrType == b.attrType && a.area == b.area && samePoints(a.polygon, b.polygon);
}

// Needs at least four points, and passes them on starting with the third: 2, 3, 0, 1.
NxBox NxGtMarkup::boxOf(const std::vector<NxVector>& p)
{
    return NxBox(NxCorners(p[2], p[3], p[0], p[1]));
}

// Needs at least one point. The result is a corner and a size: (2,5) and (6,1) give corner (2,1)
// and size (4,4).
NxRect NxGtMarkup::boundsOf(const std::vector<NxVector>& points)
{
    NxVector low = points.front();
    NxVector high = points.front();
    for (const NxVector& p : points) {
        low = low.minVec(p);
        high = high.maxVec(p);
    }
    return NxRect(low, high - low);
}

bool NxGtMarkup::storedAsRectangle(const NxGtRegion& region)
{
    return region.kind == 1 && region.polygon.size() == 4;
}

TiXmlElement NxGtMarkup::pointList(const char* name, const std::vector<NxVector>& points)
{
    TiXmlElement list(name);
    for (const NxVector& p : points) {
        TiXmlElement point("Point");
        point.SetAttribute("x", NxXmlValue::toText(p.x));
        point.SetAttribute("y", NxXmlValue::toText(p.y));
        list.InsertEndChild(point);
    }
    return list;
}

// Leaves the word's area and fontType alone, and with an empty polygon its outline too.
void NxGtMarkup::applyRegion(NxFontAttr& word, const NxGtRegion& region)
{
    word.attrType = 1;
    word.text = region.text;
    word.tableFlag = region.tableFlag;
    if (storedAsRectangle(region)) {
        word.polygon.clear();
        // Noted before the box is set, so that bounds are renewed only for a word that came with
        // them.
        const bool hadBounds = bool(word.bbRect);
        word.setMinAreaRect(boxOf(region.polygon));
        if (hadBounds)
            word.bbRect.reset(new NxRect(boundsOf(NxCorners(*word.minAreaRect).toVector())));
    } else if (!region.polygon.empty()) {
        word.polygon = region.polygon;
        word.bbRect.reset(new NxRect(boundsOf(region.polygon)));
    }
}

NxFontAttr NxGtMarkup::newWord(const NxGtRegion& region)
{
    NxFontAttr word;
    word.area = region.area;
    // A word without a content type would swallow the next nested region
    // when read; 0 ("Undefined") is what an unset type is shown as anyway.
    word.fontType = region.contentType >= 0 ? region.contentType : 0;
    applyRegion(word, region);
    return word;
}

// The element is allocated with new and passes to the caller, who must delete it or hand it to a
// document.
TiXmlElement* NxGtMarkup::newPageElement(const NxGT& page)
{
    TiXmlElement* element = new TiXmlElement("Page");
    if (!page.filename.empty())
        element->SetAttribute("imageFilename", page.filename);
    element->SetAttribute("imageHeight", NxXmlValue::toText(page.imageHeight));
    element->SetAttribute("imageWidth", NxXmlValue::toText(page.imageWidth));
    return element;
}

NxFontAttr NxGtMarkup::newRoot(const NxGT& page)
{
    NxFontAttr root;
    root.attrType = 4;
    root.fontType = 0;
    root.paperType = page.paperType;
    root.formType = page.formType;
    return root;
}

TiXmlElement NxGtMarkup::lineElement(const NxLine& line)
{
    TiXmlElement element("textlines");
    element.SetAttribute("xE", NxXmlValue::toText(line.getEnd().x));
    element.SetAttribute("xS", NxXmlValue::toText(line.getStart().x));
    element.SetAttribute("yE", NxXmlValue::toText(line.getEnd().y));
    element.SetAttribute("yS", NxXmlValue::toText(line.getStart().y));
    return element;
}

bool NxGtMarkup::namesImage(const std::string& stored, const std::string& image)
{
    if (stored == image)
        return true;
    QString value = QString::fromStdString(stored);
    if (value.contains("://") || value.startsWith("file:")) {
        const QUrl url(value);
        value = url.isValid() ? url.path() : value;
    }
    // With no separator both searches give -1, so mid(0) keeps the whole name. For C:\scans\p1.png
    // the last one is at 8 and mid(9) leaves p1.png.
    const qsizetype slash = std::max(value.lastIndexOf('/'), value.lastIndexOf('\\'));
    return value.mid(slash + 1) == QString::fromStdString(image);
}

} // namespace mrk

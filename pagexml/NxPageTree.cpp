/*
 * Turns a parsed PAGE XML document into a flat list of text and image sources, each tied to the
 * element it came from. The constructor does all the reading: it checks the root and namespace,
 * reads the page attributes, learns how outlines are written, then walks the regions in reading
 * order down to words, lines or whole regions. Every step after the first relies on the namespace
 * pointer and page element being set before it. A document that fails a check leaves an error text
 * and no sources. The stored nodes belong to the libxml2 document, so they are usable only while
 * it lives.
 */
#include "pagexml/NxPageTree.h"

#include "gttool/NxContentType.h"
#include "pagexml/NxLibXml.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace mrk {

namespace {

// The trailing slash matters: what follows the prefix is taken as the version, so a URI ending in
// "pagecontent/2019-07-15" yields "2019-07-15".
const char pageNamespacePrefix[] = "http://schema.primaresearch.org/PAGE/gts/pagecontent/";
// Some tools write the scheme as https; the schema is the same, and a patched
// file keeps the spelling it came with.
const char securePageNamespacePrefix[] = "https://schema.primaresearch.org/PAGE/gts/pagecontent/";

// Versions whose Coords hold Point children.
bool isPointVersion(const QString& version)
{
    return version == "2009-03-16" || version == "2010-01-12" || version == "2010-03-19";
}

// Kept independent of the locale. The terminating zero is not in the set, so a loop that skips
// spaces stops at the end of the string.
bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Succeeds only if the number fills the whole range, so "12px" fails although std::from_chars
// reads the 12. The decimal point is a dot whatever the locale, and a leading plus sign is not
// accepted here.
bool plainNumber(const char* begin, const char* end, double* value)
{
    if (begin == end)
        return false;
    const std::from_chars_result r = std::from_chars(begin, end, *value);
    return r.ec == std::errc() && r.ptr == end;
}

// The points of every word of a page are read on each open and export: the
// plain ASCII lists that nearly every file holds are read in place, and
// anything else as the QString reader does.
bool fastPoints(const char* text, std::vector<NxVector>* points)
{
    // Needs zero-terminated text. On false the vector may already hold some points, so the caller
    // must drop it and read the text again the slow way.
    const char* at = text;
    while (true) {
        while (isAsciiSpace(*at))
            ++at;
        if (!*at)
            break;
        const char* end = at;
        const char* comma = nullptr;
        while (*end && !isAsciiSpace(*end)) {
            // A byte of 0x80 or above belongs to a non-ASCII character, which could be a Unicode
            // space that separates pairs. Only the QString reader can tell.
            if (static_cast<unsigned char>(*end) >= 0x80)
                return false;
            // Only the first comma splits the pair. In "10,20,30" the second part becomes "20,30",
            // which plainNumber refuses because it stops at the comma.
            if (*end == ',' && !comma)
                comma = end;
            ++end;
        }
        double x = 0;
        double y = 0;
        if (!comma || !plainNumber(at, comma, &x) || !plainNumber(comma + 1, end, &y))
            return false;
        // std::from_chars also reads "inf" and "nan", so the finite test is needed besides the
        // limit, which is the same one parsePoints uses.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9)
            return false;
        points->emplace_back(float(x), float(y));
        at = end;
    }
    return !points->empty();
}

// The points attribute of an element, as NxPageTree::parsePoints reads it.
std::vector<NxVector> pointsOf(const xmlNode* node, bool* ok)
{
    // libxml2 keeps an attribute value as a list of child nodes. Only a single text node holds the
    // whole value in one buffer that can be read in place; a value split by entity references, or
    // a missing attribute, goes through parsePoints, which then sets ok.
    const xmlAttr* attr = xmlHasNsProp(node, reinterpret_cast<const xmlChar*>("points"), nullptr);
    const xmlNode* value = attr ? attr->children : nullptr;
    if (value && !value->next && value->type == XML_TEXT_NODE && value->content) {
        std::vector<NxVector> points;
        points.reserve(8); // a word's outline mostly has four to eight corners
        if (fastPoints(reinterpret_cast<const char*>(value->content), &points)) {
            *ok = true;
            return points;
        }
    }
    return NxPageTree::parsePoints(NxLibXml::attribute(node, "points"), ok);
}

// Uses the shoelace sum, with the last corner joined back to the first. For (0,0) (10,0) (10,20)
// (0,20) the terms are 0, 200, 200 and 0, so the doubled area is 400 and the result 200. The
// absolute value makes the direction of the corners irrelevant.
int polygonArea(const std::vector<NxVector>& polygon)
{
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const NxVector& a = polygon[i];
        const NxVector& b = polygon[(i + 1) % polygon.size()];
        twice += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return int(std::lround(std::fabs(twice) / 2));
}

} // namespace

NxPageTree::NxPageTree(xmlDoc* document)
    : doc(document)
{
    root = xmlDocGetRootElement(doc);
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "PcGts") != 0) {
        errorText = "it is not a PAGE file (its root element is not PcGts)";
        return;
    }
    // A root without a namespace is accepted: the pointer stays null, and from then on
    // isPageRegion matches only elements that have no namespace either.
    nsHref = root->ns ? root->ns->href : nullptr;
    const QString uri = namespaceUri();
    if (!uri.isEmpty()) {
        const char* prefix = uri.startsWith(pageNamespacePrefix)         ? pageNamespacePrefix
                             : uri.startsWith(securePageNamespacePrefix) ? securePageNamespacePrefix
                                                                         : nullptr;
        if (!prefix) {
            errorText = "it is not a PAGE file (unknown namespace " + uri + ")";
            return;
        }
        const QString version = uri.mid(int(std::strlen(prefix)));
        // A suffix that is not a date is no error. The version text stays empty, and the document
        // is then handled as an unversioned one.
        static const QRegularExpression date("^\\d{4}-\\d{2}-\\d{2}$");
        if (date.match(version).hasMatch())
            versionText = version;
    }
    page = child(root, "Page");
    if (!page) {
        errorText = "the PAGE file has no Page element";
        return;
    }
    readPageAttributes();

    // The document decides how it writes outlines; the version only when it
    // has none yet.
    pointsAttribute = !isPointVersion(versionText);
    // A file with a 2010-03-19 namespace whose first usable outline has a points attribute is
    // therefore treated as a points file, against what its version says.
    if (const xmlNode* coords = firstOutline(page)) {
        pointsAttribute = NxLibXml::hasAttribute(coords, "points");
    }

    for (xmlNode* region : regionsInReadingOrder())
        walkRegion(region, false);
}

QString NxPageTree::namespaceUri() const
{
    return NxLibXml::toQString(nsHref);
}

bool NxPageTree::is(const xmlNode* node, const char* localName) const
{
    return NxLibXml::isElement(node, localName, nsHref);
}

xmlNode* NxPageTree::child(const xmlNode* parent, const char* localName) const
{
    return NxLibXml::firstChildElement(parent, localName, nsHref);
}

std::vector<xmlNode*> NxPageTree::children(const xmlNode* parent, const char* localName) const
{
    return NxLibXml::childElements(parent, localName, nsHref);
}

// A missing, unreadable or non-positive size becomes 0. A user attribute whose value is not an
// integer is passed over and leaves its field as it was; if a name is repeated, the last readable
// value wins.
void NxPageTree::readPageAttributes()
{
    imageName = NxLibXml::attribute(page, "imageFilename");
    bool ok = false;
    const int w = NxLibXml::attribute(page, "imageWidth").trimmed().toInt(&ok);
    width = ok && w > 0 ? w : 0;
    const int h = NxLibXml::attribute(page, "imageHeight").trimmed().toInt(&ok);
    height = ok && h > 0 ? h : 0;

    if (xmlNode* userDefined = child(page, "UserDefined")) {
        for (xmlNode* attr : children(userDefined, "UserAttribute")) {
            const QString name = NxLibXml::attribute(attr, "name");
            const int value = NxLibXml::attribute(attr, "value").trimmed().toInt(&ok);
            if (!ok)
                continue;
            if (name == "paperType")
                paper = value;
            else if (name == "formType")
                form = value;
        }
    }
}

// Searches depth first, so the result is the first outline in document order. A Coords element
// with neither a points attribute nor a Point child is skipped, since it says nothing about the
// form in use.
const xmlNode* NxPageTree::firstOutline(const xmlNode* parent) const
{
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (is(node, "Coords") && (NxLibXml::hasAttribute(node, "points") || child(node, "Point")))
            return node;
        if (const xmlNode* below = firstOutline(node))
            return below;
    }
    return nullptr;
}

// Accepts any element of the document's own namespace whose name ends in "Region" with something
// before it. "TextRegion" has 10 characters and is compared from offset 4; a bare "Region" has
// only 6 and is refused.
bool NxPageTree::isPageRegion(const xmlNode* node) const
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    const xmlChar* href = node->ns ? node->ns->href : nullptr;
    if ((href == nullptr) != (nsHref == nullptr) || (href && !xmlStrEqual(href, nsHref)))
        return false;
    const char* name = reinterpret_cast<const char*>(node->name);
    const size_t length = std::strlen(name);
    return length > 6 && std::strcmp(name + length - 6, "Region") == 0;
}

// Appends the ids in the order they are to be read: the group's own region first, then its
// members, with nested groups expanded where they stand.
void NxPageTree::flattenGroup(const xmlNode* group, std::vector<std::string>& ids) const
{
    const std::string ownRef = NxLibXml::attribute(group, "regionRef").toStdString();
    if (!ownRef.empty())
        ids.push_back(ownRef);

    const bool ordered = is(group, "OrderedGroup") || is(group, "OrderedGroupIndexed");
    std::vector<xmlNode*> members;
    for (xmlNode* member : NxLibXml::childElements(group)) {
        if (is(member, "RegionRefIndexed") || is(member, "RegionRef") || is(member, "OrderedGroupIndexed")
            || is(member, "UnorderedGroupIndexed") || is(member, "OrderedGroup") || is(member, "UnorderedGroup"))
            members.push_back(member);
    }
    if (ordered) {
        // A missing or unreadable index counts as 0. The sort is stable, so members with equal
        // indexes keep document order: indexes 2, 0, 0 give the second, the third, then the first.
        std::stable_sort(members.begin(), members.end(), [](xmlNode* a, xmlNode* b) {
            return NxLibXml::attribute(a, "index").toInt() < NxLibXml::attribute(b, "index").toInt();
        });
    }
    for (xmlNode* member : members) {
        if (is(member, "RegionRefIndexed") || is(member, "RegionRef"))
            ids.push_back(NxLibXml::attribute(member, "regionRef").toStdString());
        else
            flattenGroup(member, ids);
    }
}

std::vector<xmlNode*> NxPageTree::regionsInReadingOrder() const
{
    std::vector<xmlNode*> regions;
    for (xmlNode* node : NxLibXml::childElements(page)) {
        if (isPageRegion(node))
            regions.push_back(node);
    }

    std::vector<std::string> order;
    // Only direct children of the page are being ordered, so a reference to a nested region takes
    // up a rank but moves nothing.
    if (xmlNode* readingOrder = child(page, "ReadingOrder")) {
        for (xmlNode* group : NxLibXml::childElements(readingOrder))
            flattenGroup(group, order);
    }
    std::map<std::string, size_t> rank;
    // emplace does not overwrite, so a region referenced twice keeps its first place.
    for (size_t i = 0; i < order.size(); ++i)
        rank.emplace(order[i], i);

    // Regions the reading order leaves out follow, in document order.
    std::stable_sort(regions.begin(), regions.end(), [&rank](xmlNode* a, xmlNode* b) {
        const auto ra = rank.find(NxLibXml::attribute(a, "id").toStdString());
        const auto rb = rank.find(NxLibXml::attribute(b, "id").toStdString());
        const size_t ia = ra == rank.end() ? SIZE_MAX : ra->second;
        const size_t ib = rb == rank.end() ? SIZE_MAX : rb->second;
        return ia < ib;
    });
    return regions;
}

// Picks the finest level that exists. A text line gives its words, or itself if it has none; a
// text region gives itself only when it holds neither lines nor nested regions. Other regions are
// searched for nested ones, and once a table has been entered, everything below it carries the
// table mark.
void NxPageTree::walkRegion(xmlNode* region, bool inTable)
{
    if (is(region, "TextRegion")) {
        bool hasContent = false;
        for (xmlNode* node : NxLibXml::childElements(region)) {
            if (is(node, "TextLine")) {
                hasContent = true;
                const std::vector<xmlNode*> words = children(node, "Word");
                for (xmlNode* word : words)
                    addSource(word, SourceKind::Word, inTable);
                // The test is on Word elements, not on the sources made from them: a line whose
                // words all lack usable outlines is not added in their place.
                if (words.empty())
                    addSource(node, SourceKind::Line, inTable);
                if (xmlNode* baseline = child(node, "Baseline")) {
                    bool ok = false;
                    const std::vector<NxVector> points = pointsOf(baseline, &ok);
                    if (ok && points.size() >= 2) {
                        // A baseline is reduced to the segment between its end points. Both lists
                        // grow together, so the same index gives a segment and the element it came
                        // from.
                        lines.emplace_back(points.front(), points.back());
                        lineElements.push_back(baseline);
                    }
                }
            } else if (isPageRegion(node)) {
                hasContent = true;
                walkRegion(node, inTable);
            }
        }
        if (!hasContent)
            addSource(region, SourceKind::TextRegion, inTable);
        return;
    }

    if (is(region, "ImageRegion") || is(region, "GraphicRegion"))
        addSource(region, SourceKind::Image, inTable);

    const bool table = inTable || is(region, "TableRegion");
    for (xmlNode* node : NxLibXml::childElements(region)) {
        if (isPageRegion(node))
            walkRegion(node, table);
    }
}

void NxPageTree::addSource(xmlNode* element, SourceKind kind, bool inTable)
{
    // An element without a usable outline is only counted. Returning here also leaves its id
    // unclaimed, so a later element with the same id can still take it.
    const std::vector<NxVector> polygon = coordsOf(element);
    if (polygon.empty()) {
        ++skippedCount;
        return;
    }
    const bool rectangle = polygon.size() == 4 && isRectangle(polygon);
    NxGtRegion region(polygon, rectangle ? 1 : 0);
    // A line or a region with its own text is typed as a whole, spaces and all.
    region.attrType = kind == SourceKind::Line ? 2 : kind == SourceKind::TextRegion ? 3 : 1;
    region.area = polygonArea(polygon);
    region.contentType = kind == SourceKind::Image ? 4 : contentTypeOf(element);
    region.tableFlag = inTable ? 2 : -1;
    // libxml2's UTF-8 as it is: textOf's and attribute's detour through
    // QString comes back to the same bytes.
    if (kind != SourceKind::Image) {
        if (const xmlNode* unicode = child(textEquiv(element), "Unicode")) {
            // xmlNodeGetContent hands over an allocated buffer that the caller must release with
            // xmlFree.
            xmlChar* text = xmlNodeGetContent(unicode);
            if (text)
                region.text = reinterpret_cast<const char*>(text);
            xmlFree(text);
        }
    }
    // An element without an id, or with one an earlier element already has,
    // is known by its position; "#" never starts an XML id.
    std::string id;
    const xmlAttr* idAttr = xmlHasNsProp(element, reinterpret_cast<const xmlChar*>("id"), nullptr);
    const xmlNode* idValue = idAttr ? idAttr->children : nullptr;
    if (idValue && !idValue->next && idValue->type == XML_TEXT_NODE)
        id = idValue->content ? reinterpret_cast<const char*>(idValue->content) : "";
    else if (idAttr)
        id = NxLibXml::attribute(element, "id").toStdString();
    // The insert both tests and claims the id. The fallback number is the source's index in the
    // list, so the third source gets "#2"; the list grows by one per source, so no two fallbacks
    // are equal.
    if (id.empty() || !usedIds.insert(id).second)
        id = "#" + std::to_string(found.size());
    region.sourceId = id;
    found.push_back(Source{element, kind, region});
}

// Prefers the alternative with index 0, otherwise takes the first in document order. Indexes 1, 0
// give the second element, while 2, 1 give the first. A missing index does not count as 0, and ok
// is tested because toInt also returns 0 on failure.
xmlNode* NxPageTree::textEquiv(const xmlNode* element) const
{
    // Read for every word: no list of them, and the index read only where
    // there is one.
    xmlNode* first = nullptr;
    for (xmlNode* node = element ? element->children : nullptr; node; node = node->next) {
        if (!is(node, "TextEquiv"))
            continue;
        if (!first)
            first = node;
        bool ok = false;
        if (NxLibXml::hasAttribute(node, "index") && NxLibXml::attribute(node, "index").trimmed().toInt(&ok) == 0 && ok)
            return node;
    }
    return first;
}

QString NxPageTree::textOf(const xmlNode* element) const
{
    return NxLibXml::content(child(textEquiv(element), "Unicode"));
}

// A points attribute takes precedence over Point children, even when it cannot be read. One bad
// point voids the whole outline, so callers get either every corner or an empty list.
std::vector<NxVector> NxPageTree::coordsOf(const xmlNode* element) const
{
    const xmlNode* coords = child(element, "Coords");
    if (!coords)
        return {};
    bool ok = false;
    if (NxLibXml::hasAttribute(coords, "points")) {
        std::vector<NxVector> points = pointsOf(coords, &ok);
        return ok ? points : std::vector<NxVector>();
    }
    std::vector<NxVector> points;
    for (xmlNode* point : children(coords, "Point")) {
        bool okX = false;
        bool okY = false;
        const double x = NxLibXml::attribute(point, "x").trimmed().toDouble(&okX);
        const double y = NxLibXml::attribute(point, "y").trimmed().toDouble(&okY);
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9)
            return {};
        points.emplace_back(float(x), float(y));
    }
    return points;
}

// Reads pairs such as "10,20 30,40", split at any Unicode white space. A space inside a pair
// breaks it: "10, 20" gives "10,", whose second number is empty. Any bad pair returns an empty
// list with ok false, and so does text without points.
std::vector<NxVector> NxPageTree::parsePoints(const QString& text, bool* ok)
{
    std::vector<NxVector> points;
    *ok = false;
    const QStringView all(text);
    qsizetype i = 0;
    while (i < all.size()) {
        while (i < all.size() && all[i].isSpace())
            ++i;
        if (i >= all.size())
            break;
        qsizetype end = i;
        while (end < all.size() && !all[end].isSpace())
            ++end;
        const QStringView pair = all.mid(i, end - i);
        i = end;
        const qsizetype comma = pair.indexOf(u',');
        if (comma < 0)
            return {};
        bool okX = false;
        bool okY = false;
        const double x = pair.left(comma).toDouble(&okX);
        const double y = pair.mid(comma + 1).toDouble(&okY);
        // Beyond a billion pixels a number is a fault, not an image position.
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9)
            return {};
        points.emplace_back(float(x), float(y));
    }
    *ok = !points.empty();
    return points;
}

// Reads values written like "structure {type:heading;}", where group "structure" and key "type"
// give "heading". The first match wins, and a group without the key does not stop the search in a
// later group of the same name. Only the first colon divides key from value; without a match the
// result is a null string.
QString NxPageTree::customValue(const QString& custom, const QString& group, const QString& key)
{
    static const QRegularExpression groups("([\\w-]+)\\s*\\{([^}]*)\\}");
    for (auto it = groups.globalMatch(custom); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(1) != group)
            continue;
        const QStringList entries = match.captured(2).split(';', Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            const int colon = entry.indexOf(':');
            if (colon > 0 && entry.left(colon).trimmed() == key)
                return entry.mid(colon + 1).trimmed();
        }
    }
    return QString();
}

// Climbs from the element to just below the page, so the nearest element with a recognised type
// decides, and a word inherits from its line or region. On one element the structure type in
// custom goes before production. The result is -1 when nothing is recognised.
int NxPageTree::contentTypeOf(const xmlNode* element) const
{
    for (const xmlNode* node = element; node && node != page; node = node->parent) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (!NxLibXml::hasAttribute(node, "custom") && !NxLibXml::hasAttribute(node, "production"))
            continue;
        const int structure =
            NxContentType::fromPageStructure(customValue(NxLibXml::attribute(node, "custom"), "structure", "type"));
        if (structure >= 0)
            return structure;
        const int production = NxContentType::fromPageProduction(NxLibXml::attribute(node, "production"));
        if (production >= 0)
            return production;
    }
    return -1;
}

bool NxPageTree::usesPointsAttribute() const
{
    return pointsAttribute;
}

// Plain string comparison orders versions correctly because a stored version always has the
// fixed-width form year-month-day: "2010-03-19" sorts before "2013-07-15".
bool NxPageTree::hasProductionAttribute() const
{
    // Unversioned documents are taken as current ones.
    return versionText.isEmpty() || versionText >= "2013-07-15";
}

// True for exactly the versions that use Point children; an unversioned document gives false.
bool NxPageTree::needsPlainText() const
{
    return isPointVersion(versionText);
}

// Accepts turned rectangles too, with the corners listed in either direction, by comparing
// opposite edges and then checking each corner for a right angle.
bool NxPageTree::isRectangle(const std::vector<NxVector>& p)
{
    if (p.size() != 4)
        return false;
    NxVector edge[4];
    double length[4];
    for (int i = 0; i < 4; ++i) {
        edge[i] = p[size_t((i + 1) % 4)] - p[size_t(i)];
        length[i] = std::hypot(double(edge[i].x), double(edge[i].y));
        // Refuses repeated corners, and keeps the division by edge lengths below away from zero.
        if (length[i] < 0.5)
            return false;
    }
    // Whole-pixel corners of a turned rectangle are off by up to a pixel.
    const auto close = [](double a, double b) { return std::fabs(a - b) <= std::max(1.5, 0.02 * std::max(a, b)); };
    if (!close(length[0], length[2]) || !close(length[1], length[3]))
        return false;
    for (int i = 0; i < 4; ++i) {
        const NxVector& a = edge[i];
        const NxVector& b = edge[(i + 1) % 4];
        const double cosine = (double(a.x) * b.x + double(a.y) * b.y) / (length[i] * length[(i + 1) % 4]);
        // The limit allows about two degrees either side of a right angle. Edges (100,3) and
        // (0,50) give a cosine near 0.030 and pass; (100,4) and (0,50) give about 0.040 and fail.
        if (std::fabs(cosine) > 0.035)
            return false;
    }
    return true;
}

} // namespace mrk

/*
 * Turns a page that came from a PAGE file back into XML, as PAGE 2019-07-15 or as ALTO 4.4. Both
 * exports start in patched(), which reads the file named by the page, gets a parsed document and
 * tree for it and applies the page's edits unless asRead() finds none. toPage2019 then changes
 * that document in place and serializes it, while toAlto44 walks the tree with AltoBuilder and
 * writes a new document. Failures come back as an empty byte array, with the reason passed through
 * the error pointer.
 */
#include "pagexml/NxPageExport.h"

#include "gttool/NxContentType.h"
#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageLayout.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageTree.h"
#include "pagexml/NxParsedPage.h"
#include "pagexml/NxXmlWriter.h"

#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>

namespace mrk {

namespace {

const char page2019[] = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15";
const char altoNamespace[] = "http://www.loc.gov/standards/alto/ns-v4#";
const char schemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";
// Indexed by NxGT::paperType; write() checks the range 0 to 2 before it looks a name up.
const char* const paperTypeNames[] = {"void", "lined", "checked"};

// std::lround rounds halves away from zero, so 10.5 becomes 11 and -0.5 becomes -1. Nothing is
// clipped to the image here, unlike NxPageLayout::integerOutline.
std::vector<QPoint> whole(const std::vector<NxVector>& polygon)
{
    std::vector<QPoint> points;
    for (const NxVector& v : polygon)
        points.emplace_back(int(std::lround(v.x)), int(std::lround(v.y)));
    return points;
}

// Joins the points as "x,y x,y", the form that PAGE points attributes take. No points give an
// empty string.
QString pointsText(const std::vector<QPoint>& points)
{
    QStringList pairs;
    for (const QPoint& p : points)
        pairs << QString("%1,%2").arg(p.x()).arg(p.y());
    // A list of points needs at least two pairs in the PAGE schema, so a single point (5,7) is
    // written twice, as "5,7 5,7".
    if (points.size() == 1)
        pairs << pairs.front();
    return pairs.join(' ');
}

// Coords and Baseline written as Point children (the versions before 2013)
// become points attributes.
void toPointsAttributes(const NxPageTree& tree, xmlNode* node)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // An element that already has a points attribute keeps it, even when it also has Point
        // children.
        if ((tree.is(child, "Coords") || tree.is(child, "Baseline")) && !NxLibXml::hasAttribute(child, "points")) {
            std::vector<QPoint> points;
            // The coordinates are collected before the Point elements are freed below. A missing
            // or non-integer x or y counts as 0, as toInt() gives.
            for (xmlNode* point : tree.children(child, "Point"))
                points.emplace_back(NxLibXml::attribute(point, "x").toInt(), NxLibXml::attribute(point, "y").toInt());
            // Unlinking moves child->children on to the next sibling, which ends the loop.
            // Whitespace between the points goes too, so the element is left without content. The
            // child itself stays linked, so the outer loop can still follow child->next.
            while (xmlNode* inner = child->children) {
                xmlUnlinkNode(inner);
                xmlFreeNode(inner);
            }
            NxLibXml::setAttribute(child, "points", pointsText(points));
            continue;
        }
        toPointsAttributes(tree, child);
    }
}

// Writes one ALTO document from the PAGE tree: write() puts down the frame and calls block() per
// top-level region, which calls textLine() and strings(). The writer takes attributes for the
// element opened last, so box(), tagRef() and other attributes must come before any child element.
// Elements opened with start() need an end(), those opened with empty() do not. The tree, page and
// writer are held by reference and must outlive the builder.
class AltoBuilder
{
public:
    AltoBuilder(const NxPageTree& tree, const NxGT& page, NxXmlWriter& xml)
        : tree(tree)
        , page(page)
        , xml(xml)
    {
    }

    void write(const QString& imageRef);

private:
    void block(xmlNode* region);
    void textLine(xmlNode* line, const QString& id);
    void strings(const QString& text, const QString& lineId);
    void box(const std::vector<NxVector>& outline);
    void tagRef(int type);
    QString idOf(xmlNode* element, const QString& fallback);

    const NxPageTree& tree;
    const NxGT& page;
    NxXmlWriter& xml;
    // IDs handed out so far to blocks, lines and strings; idOf() both checks and fills it.
    std::set<QString> ids;
    // Counts the regions block() has visited, including those that get no element of their own, so
    // fallback numbers may have gaps.
    int blocks = 0;
};

// The element's own id is kept the first time it appears; a missing or repeated one is replaced by
// the fallback. If the fallback is taken as well, a number is added: "r1_l1" becomes "r1_l1_2",
// then "r1_l1_3". The insert in each test also reserves the id, so call this once per written
// element. Callers pass null when no PAGE element stands behind the ALTO one.
QString AltoBuilder::idOf(xmlNode* element, const QString& fallback)
{
    QString id = NxLibXml::attribute(element, "id");
    if (id.isEmpty() || !ids.insert(id).second) {
        id = fallback;
        for (int n = 2; !ids.insert(id).second; ++n)
            id = fallback + "_" + QString::number(n);
    }
    return id;
}

// Without an outline the four attributes are left out rather than written as zeros.
void AltoBuilder::box(const std::vector<NxVector>& outline)
{
    if (outline.empty())
        return;
    const QRect b = NxPageLayout::boundingBox(whole(outline));
    xml.attribute("HPOS", QString::number(b.left()));
    xml.attribute("VPOS", QString::number(b.top()));
    xml.attribute("WIDTH", QString::number(b.width()));
    xml.attribute("HEIGHT", QString::number(b.height()));
}

void AltoBuilder::tagRef(int type)
{
    // The name must match the OtherTag IDs that write() builds. The bound 6 is fixed here while
    // write() goes by NxContentType::count, so a change to the content types concerns both. A type
    // of -1 writes no reference.
    if (type >= 0 && type <= 6)
        xml.attribute("TAGREFS", QString("contentType%1").arg(type));
}

void AltoBuilder::strings(const QString& text, const QString& lineId)
{
    // Runs of whitespace, line breaks included, separate words, and blank text gives no String.
    // For line "r1_l1" the text "ab  cd" gives "r1_l1_w1", an SP and "r1_l1_w2". These strings
    // carry no box, since the text alone does not tell where a word lies.
    const QStringList words = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (int w = 0; w < words.size(); ++w) {
        if (w > 0)
            xml.empty("SP");
        xml.empty("String");
        xml.attribute("ID", idOf(nullptr, QString("%1_w%2").arg(lineId).arg(w + 1)));
        xml.attribute("CONTENT", words[w]);
    }
}

// The id has already been reserved through idOf() by the caller, so it is written as it is and
// serves as the stem of the word IDs.
void AltoBuilder::textLine(xmlNode* line, const QString& id)
{
    xml.start("TextLine");
    xml.attribute("ID", id);
    box(tree.coordsOf(line));
    if (xmlNode* baseline = tree.child(line, "Baseline")) {
        bool ok = false;
        const std::vector<NxVector> points = NxPageTree::parsePoints(NxLibXml::attribute(baseline, "points"), &ok);
        // A baseline that does not parse or has fewer than two points is left out, and the line is
        // still written.
        if (ok && points.size() >= 2)
            xml.attribute("BASELINE", pointsText(whole(points)));
    }
    const std::vector<xmlNode*> words = tree.children(line, "Word");
    // The line's text is split up only when there are no Word elements; the loop below then has
    // nothing to do.
    if (words.empty())
        strings(tree.textOf(line), id);
    for (size_t w = 0; w < words.size(); ++w) {
        if (w > 0)
            xml.empty("SP");
        xml.start("String");
        xml.attribute("ID", idOf(words[w], QString("%1_w%2").arg(id).arg(w + 1)));
        tagRef(tree.contentTypeOf(words[w]));
        const std::vector<NxVector> outline = tree.coordsOf(words[w]);
        box(outline);
        xml.attribute("CONTENT", tree.textOf(words[w]));
        // Shape is a child element, so it has to follow the last attribute of its String.
        if (!outline.empty()) {
            xml.start("Shape");
            xml.empty("Polygon");
            xml.attribute("POINTS", pointsText(whole(outline)));
            xml.end();
        }
        xml.end();
    }
    xml.end();
}

void AltoBuilder::block(xmlNode* region)
{
    // Counted before the kind of region is known, so the number follows the order of visits: the
    // third region visited has the fallback "r3", whatever the first two were.
    const QString fallback = QString("r%1").arg(++blocks);
    if (tree.is(region, "TextRegion")) {
        const QString id = idOf(region, fallback);
        xml.start("TextBlock");
        xml.attribute("ID", id);
        const int type = tree.contentTypeOf(region);
        tagRef(type);
        box(tree.coordsOf(region));
        const std::vector<xmlNode*> lines = tree.children(region, "TextLine");
        for (size_t l = 0; l < lines.size(); ++l)
            textLine(lines[l], idOf(lines[l], QString("%1_l%2").arg(id).arg(l + 1)));
        if (lines.empty()) {
            // A region with its text only: a line per line of that text.
            const QStringList texts = tree.textOf(region).split('\n');
            // The number counts blank lines too: "a\n\nb" in block "r1" gives "r1_l1" and "r1_l3".
            for (int l = 0; l < texts.size(); ++l) {
                if (texts[l].trimmed().isEmpty())
                    continue;
                const QString lineId = idOf(nullptr, QString("%1_l%2").arg(id).arg(l + 1));
                xml.start("TextLine");
                xml.attribute("ID", lineId);
                strings(texts[l], lineId);
                xml.end();
            }
        }
        // The TextBlock is closed before the nested regions are visited, so they follow it as
        // siblings instead of lying inside it.
        xml.end();
        for (xmlNode* child : NxLibXml::childElements(region)) {
            if (NxLibXml::toQString(child->name).endsWith("Region"))
                block(child);
        }
        return;
    }
    if (tree.is(region, "ImageRegion") || tree.is(region, "GraphicRegion")) {
        xml.empty(tree.is(region, "ImageRegion") ? "Illustration" : "GraphicalElement");
        xml.attribute("ID", idOf(region, fallback));
        box(tree.coordsOf(region));
        return;
    }
    // Other kinds of region, such as tables, get no element themselves; the regions inside them
    // are written in their place, at the same level.
    for (xmlNode* child : NxLibXml::childElements(region)) {
        if (NxLibXml::toQString(child->name).endsWith("Region"))
            block(child);
    }
}

void AltoBuilder::write(const QString& imageRef)
{
    xml.start("alto");
    // A null prefix makes this the default namespace, so the elements below need no prefix.
    xml.declareNamespace(altoNamespace, nullptr);
    xml.declareNamespace(schemaInstance, "xsi");
    xml.attribute("xsi:schemaLocation", QString(altoNamespace) + " http://www.loc.gov/alto/v4/alto-4-4.xsd");
    xml.attribute("SCHEMAVERSION", "4.4");
    xml.start("Description");
    xml.textElement("MeasurementUnit", "pixel");
    xml.start("sourceImageInformation");
    xml.textElement("fileName", imageRef);
    xml.end();
    xml.end();

    // The page's regions in reading order: those the page's regions came from.
    xmlNode* pageElement = tree.pageElement();
    std::vector<xmlNode*> regions;
    bool used[NxContentType::count] = {};
    for (const NxPageTree::Source& source : tree.sources()) {
        // Climbs from the source to its ancestor directly under Page. Two words of the same region
        // lead to the same top, which is kept at its first appearance, so block() writes it once.
        xmlNode* top = source.element;
        while (top->parent && top->parent != pageElement)
            top = top->parent;
        if (std::find(regions.begin(), regions.end(), top) == regions.end())
            regions.push_back(top);
        const int type = tree.contentTypeOf(source.element);
        // isKnown() also guards the index into used.
        if (NxContentType::isKnown(type))
            used[type] = true;
        // The region and line above a word may carry a type of their own.
        for (xmlNode* up = source.element->parent; up && up != pageElement; up = up->parent) {
            const int t = tree.contentTypeOf(up);
            if (NxContentType::isKnown(t))
                used[t] = true;
        }
    }
    const bool paper = page.paperType >= 0 && page.paperType <= 2;
    // Tags is left out when it would be empty, and it comes before Layout, as the ALTO schema
    // orders them.
    if (paper || page.formType >= 0 || std::find(std::begin(used), std::end(used), true) != std::end(used)) {
        xml.start("Tags");
        for (int type = 0; type < NxContentType::count; ++type) {
            if (!used[type])
                continue;
            xml.empty("OtherTag");
            xml.attribute("ID", QString("contentType%1").arg(type));
            xml.attribute("TYPE", "contentType");
            xml.attribute("LABEL", NxContentType::of(type).name);
        }
        if (paper) {
            xml.empty("OtherTag");
            xml.attribute("ID", "paperType");
            xml.attribute("TYPE", "paperType");
            xml.attribute("LABEL", paperTypeNames[page.paperType]);
        }
        if (page.formType >= 0) {
            xml.empty("OtherTag");
            xml.attribute("ID", "formType");
            xml.attribute("TYPE", "formType");
            xml.attribute("LABEL", QString::number(page.formType));
        }
        xml.end();
    }

    // Coordinates come from the tree, so the size stated in the PAGE file goes with them; the
    // page's own size stands in when the file gives none above zero.
    const int width = tree.imageWidth() > 0 ? tree.imageWidth() : page.imageWidth;
    const int height = tree.imageHeight() > 0 ? tree.imageHeight() : page.imageHeight;
    xml.start("Layout");
    xml.start("Page");
    xml.attribute("ID", "page1");
    xml.attribute("WIDTH", QString::number(width));
    xml.attribute("HEIGHT", QString::number(height));
    xml.attribute("PHYSICAL_IMG_NR", "1");
    // The print space covers the whole page, with the same width and height.
    xml.start("PrintSpace");
    xml.attribute("HPOS", "0");
    xml.attribute("VPOS", "0");
    xml.attribute("WIDTH", QString::number(width));
    xml.attribute("HEIGHT", QString::number(height));
    for (xmlNode* region : regions)
        block(region);
    xml.end(); // PrintSpace
    xml.end(); // Page
    xml.end(); // Layout
    xml.end(); // alto
}

bool samePoints(const std::vector<NxVector>& a, const std::vector<NxVector>& b)
{
    // With both end iterators given, std::equal also returns false for lists of different length.
    // The comparison is exact: a move by any fraction of a pixel counts as an edit.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const NxVector& p, const NxVector& q) { return p.x == q.x && p.y == q.y; });
}

// Whether page is what tree reads, unscaled and unedited: its patch would
// change nothing, and on a page of many words it costs a third of the export.
bool asRead(const NxGT& page, const NxPageTree& tree)
{
    // With a scale other than 1 the page's coordinates are not in the file's units and cannot be
    // compared directly.
    if (page.pageScaleX != 1.0 || page.pageScaleY != 1.0 || page.paperType != tree.paperType()
        || page.formType != tree.formType())
        return false;
    const std::vector<NxPageTree::Source>& sources = tree.sources();
    // The loops below index both sides with one counter, so the counts must agree first.
    if (page.regions.size() != sources.size() || page.textLines.size() != tree.baselines().size())
        return false;
    // pageSourceIds is either empty or has one entry per region.
    if (!page.pageSourceIds.empty() && page.pageSourceIds.size() != sources.size())
        return false;
    // Region i is compared with source i, so a changed order counts as an edit even when the
    // regions themselves are the same.
    for (size_t i = 0; i < sources.size(); ++i) {
        const NxGtRegion& a = page.regions[i];
        const NxGtRegion& b = sources[i].region;
        if (a.kind != b.kind || a.contentType != b.contentType || a.tableFlag != b.tableFlag
            || a.attrType != b.attrType || a.area != b.area || a.sourceWord != b.sourceWord
            || a.sourceId != b.sourceId || a.text != b.text || !samePoints(a.polygon, b.polygon))
            return false;
        if (!page.pageSourceIds.empty() && page.pageSourceIds[i] != b.sourceId)
            return false;
    }
    for (size_t i = 0; i < page.textLines.size(); ++i) {
        const NxLine& a = page.textLines[i];
        const NxLine& b = tree.baselines()[i];
        // Lines are compared by their start and end points.
        const NxVector a0 = a.getStart(), a1 = a.getEnd(), b0 = b.getStart(), b1 = b.getEnd();
        if (a0.x != b0.x || a0.y != b0.y || a1.x != b1.x || a1.y != b1.y)
            return false;
    }
    return true;
}

// The page's PAGE file parsed with the page's edits patched in: the parse of
// the read when it was kept for the export, else a parse of its own.
std::unique_ptr<NxParsedPage> patched(const NxGT& page, bool* changed, QString* error)
{
    const QString path = QString::fromStdString(page.pageFile);
    QByteArray original;
    // The file is read even when a parse was kept, because its bytes are part of what take() is
    // asked with.
    if (!NxLibXml::readFile(path, &original, error))
        return nullptr;
    std::unique_ptr<NxParsedPage> parsed = NxParsedPages::take(path, original);
    if (!parsed) {
        // The tree starts out null because it needs the finished document; it is built once the
        // parse has succeeded.
        parsed.reset(new NxParsedPage{path, original, NxLibXml::parse(original, QFileInfo(path).fileName(), error),
                                      nullptr});
        if (!parsed->doc)
            return nullptr;
        parsed->tree = std::make_unique<NxPageTree>(parsed->doc.get());
    }
    if (!parsed->tree->error().isEmpty()) {
        *error = parsed->tree->error();
        return nullptr;
    }
    // Returning here leaves the document as parsed, which also spares toPage2019 the check by
    // readsBack().
    if (asRead(page, *parsed->tree)) {
        *changed = false;
        return parsed;
    }
    const NxPatchResult result = NxPagePatcher::patchDocument(
        parsed->doc.get(), *parsed->tree, page, page.pageSourceIds.empty() ? nullptr : &page.pageSourceIds);
    // A failed patch drops the parse with its unique_ptr, so a half-changed document cannot reach
    // an export.
    if (!result.ok()) {
        *error = result.error;
        return nullptr;
    }
    *changed = result.changed + result.removed + result.added > 0;
    return parsed;
}

// An export whose edits were patched in is written only when it reads back.
bool readsBack(const QByteArray& bytes, const QString& path, QString* error)
{
    QString why;
    // The parsed document is thrown away at once; the question is whether the bytes parse, not
    // whether they still hold the same page.
    if (NxLibXml::parse(bytes, QFileInfo(path).fileName(), &why))
        return true;
    *error = "the patched file would not be well-formed (" + why + ")";
    return false;
}

} // namespace

QByteArray NxPageExport::toPage2019(const NxGT& page, const QString& imageRef, QString* error)
{
    bool changed = false;
    const std::unique_ptr<NxParsedPage> parsed = patched(page, &changed, error);
    if (!parsed)
        return QByteArray();
    xmlDoc* doc = parsed->doc.get();
    const NxPageTree& tree = *parsed->tree;
    const QString from = tree.namespaceUri();
    // A file already in the 2019 namespace skips the conversion and gets just its imageFilename
    // set.
    if (from != page2019) {
        toPointsAttributes(tree, tree.pageElement());
        // Every declaration of the old namespace now names the new one.
        std::vector<xmlNode*> pending{xmlDocGetRootElement(doc)};
        while (!pending.empty()) {
            xmlNode* node = pending.back();
            pending.pop_back();
            // Elements and attributes in libxml2 point to the shared xmlNs declaration, so
            // changing its href moves them all without touching them one by one.
            for (xmlNs* ns = node->nsDef; ns; ns = ns->next) {
                if (ns->href && NxLibXml::toQString(ns->href) == from) {
                    // The declaration owns its href, so the old string is freed with xmlFree and
                    // the new one allocated by xmlStrdup, which lets libxml2 free it with the
                    // document. The comparison uses from, a copy that outlives the freed string.
                    xmlFree(const_cast<xmlChar*>(ns->href));
                    ns->href = xmlStrdup(reinterpret_cast<const xmlChar*>(page2019));
                }
            }
            for (xmlNode* child = node->children; child; child = child->next) {
                if (child->type == XML_ELEMENT_NODE)
                    pending.push_back(child);
            }
        }
        xmlNode* root = tree.rootElement();
        // schemaLocation pairs a namespace with its schema, so it must change along with the
        // namespace. It is found by its namespace, whatever its prefix, and is not added when the
        // root has none. xmlSetNsProp replaces the value of the existing attribute, so the walk
        // along the list stays valid.
        for (xmlAttr* a = root->properties; a; a = a->next) {
            if (a->ns && NxLibXml::toQString(a->ns->href) == schemaInstance && NxLibXml::toQString(a->name) == "schemaLocation")
                xmlSetNsProp(root, a->ns, a->name,
                             reinterpret_cast<const xmlChar*>(
                                 (QString(page2019) + " " + page2019 + "/pagecontent.xsd").toUtf8().constData()));
        }
    }
    NxLibXml::setAttribute(tree.pageElement(), "imageFilename", imageRef);
    const QByteArray bytes = NxLibXml::serialize(doc, parsed->bytes, error);
    // Empty bytes skip the check and are returned as they are.
    if (changed && !bytes.isEmpty() && !readsBack(bytes, parsed->path, error))
        return QByteArray();
    return bytes;
}

QByteArray NxPageExport::toAlto44(const NxGT& page, const QString& imageRef, QString* error)
{
    bool changed = false;
    std::unique_ptr<NxParsedPage> parsed = patched(page, &changed, error);
    if (!parsed)
        return QByteArray();
    // The blocks follow the elements that are regions now.
    if (changed)
        parsed->tree = std::make_unique<NxPageTree>(parsed->doc.get());
    // Collects the output of AltoBuilder; finish() hands it over once write() has closed every
    // element it started.
    NxXmlWriter xml;
    AltoBuilder(*parsed->tree, page, xml).write(imageRef);
    return xml.finish();
}

} // namespace mrk

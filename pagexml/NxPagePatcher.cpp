#include "pagexml/NxPagePatcher.h"

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageOrder.h"
#include "pagexml/NxPageLayout.h"
#include "pagexml/NxPageTree.h"
#include "pagexml/NxPageXmlLog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mrk {

namespace {

using Source = NxPageTree::Source;
using SourceKind = NxPageTree::SourceKind;

const char* const ownStructureTypes[] = {"signature", "image", "other", "registration-number"};

bool isWhitespaceText(const xmlNode* node)
{
    if (!node || node->type != XML_TEXT_NODE)
        return false;
    for (const xmlChar* c = node->content; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    }
    return true;
}

// Puts node before anchor. Unlike xmlAddPrevSibling this never merges a text
// node into a neighbouring one, which would move indentation around.
void linkBefore(xmlNode* anchor, xmlNode* node)
{
    node->parent = anchor->parent;
    node->doc = anchor->doc;
    node->next = anchor;
    node->prev = anchor->prev;
    if (anchor->prev)
        anchor->prev->next = node;
    else if (anchor->parent)
        anchor->parent->children = node;
    anchor->prev = node;
}

// The line break and indentation written before an element; empty when the
// element does not start a line of its own.
QString indentBefore(const xmlNode* element)
{
    const xmlNode* previous = element ? element->prev : nullptr;
    if (!isWhitespaceText(previous))
        return QString();
    const QString text = NxLibXml::toQString(previous->content);
    return text.contains('\n') ? text : QString();
}

xmlNode* firstElementChild(const xmlNode* parent)
{
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            return child;
    }
    return nullptr;
}

std::vector<QPoint> rounded(const std::vector<NxVector>& polygon)
{
    std::vector<QPoint> points;
    points.reserve(polygon.size());
    for (const NxVector& v : polygon)
        points.emplace_back(int(std::lround(v.x)), int(std::lround(v.y)));
    return points;
}

// Same outline, whatever corner it starts at and whichever way it runs: the
// view may hand a rectangle back with its corners in another order.
bool sameOutline(const std::vector<NxVector>& a, const std::vector<NxVector>& b)
{
    const std::vector<QPoint> p = rounded(a);
    const std::vector<QPoint> q = rounded(b);
    if (p.size() != q.size())
        return false;
    const size_t n = p.size();
    if (n == 0)
        return true;
    for (size_t start = 0; start < n; ++start) {
        bool forward = true;
        bool backward = true;
        for (size_t i = 0; i < n && (forward || backward); ++i) {
            forward = forward && p[i] == q[(start + i) % n];
            backward = backward && p[i] == q[(start + n - i) % n];
        }
        if (forward || backward)
            return true;
    }
    return false;
}

QString pointsText(const std::vector<QPoint>& points)
{
    QStringList pairs;
    for (const QPoint& p : points)
        pairs << QString("%1,%2").arg(p.x()).arg(p.y());
    // The schema's point list needs two points at least.
    if (points.size() == 1)
        pairs << pairs.front();
    return pairs.join(' ');
}

// Texts compared as OCR-D's consistency check compares a line with its words:
// runs of white space count as one, and spaces before closing punctuation or
// after opening punctuation do not count.
QString comparable(const QString& text)
{
    static const QRegularExpression beforeClosing("\\s+([.,;:!?%)\\]}\u00BB\u201D\u2019])");
    static const QRegularExpression afterOpening("([(\\[{\u00AB\u201E\u201C\u2018])\\s+");
    QString t = text.simplified();
    t.replace(beforeClosing, "\\1");
    t.replace(afterOpening, "\\1");
    return t;
}

bool inStep(const QString& a, const QString& b)
{
    return comparable(a) == comparable(b);
}

QRect boxOf(const std::vector<NxVector>& polygon)
{
    return NxPageLayout::boundingBox(rounded(polygon));
}

std::vector<NxVector> cornersOf(const QRect& box)
{
    return {NxVector(box.left(), box.top()), NxVector(box.right(), box.top()), NxVector(box.right(), box.bottom()),
            NxVector(box.left(), box.bottom())};
}

// Sets or removes one key of a group in a custom attribute value
// ("readingOrder {index:2;} structure {type:signature;}").
QString withCustomValue(const QString& custom, const QString& group, const QString& key, const QString& value)
{
    const QRegularExpression groupPattern("(^|\\s)" + QRegularExpression::escape(group) + "\\s*\\{([^}]*)\\}");
    const QRegularExpressionMatch match = groupPattern.match(custom);
    QString entry = value.isEmpty() ? QString() : key + ":" + value + ";";
    if (!match.hasMatch()) {
        if (entry.isEmpty())
            return custom;
        const QString joined = group + " {" + entry + "}";
        return custom.trimmed().isEmpty() ? joined : custom.trimmed() + " " + joined;
    }
    QStringList kept;
    for (const QString& part : match.captured(2).split(';', Qt::SkipEmptyParts)) {
        const int colon = part.indexOf(':');
        if (colon > 0 && part.left(colon).trimmed() == key)
            continue;
        if (!part.trimmed().isEmpty())
            kept << part.trimmed() + ";";
    }
    if (!entry.isEmpty())
        kept << entry;
    QString result = custom;
    const int start = match.capturedStart(0) + match.capturedLength(1);
    const int length = match.capturedEnd(0) - start;
    if (kept.isEmpty()) {
        result.remove(start, length);
        return result.simplified();
    }
    result.replace(start, length, group + " {" + kept.join(' ') + "}");
    return result;
}

class Patch
{
public:
    Patch(xmlDoc* doc, const NxPageTree& tree, const NxGT& page)
        : doc(doc)
        , tree(tree)
        , page(page)
    {
        ns = tree.rootElement()->ns;
        size = QSize(tree.imageWidth() > 0 ? tree.imageWidth() : page.imageWidth,
                     tree.imageHeight() > 0 ? tree.imageHeight() : page.imageHeight);
        detectStep();
        collectIds(xmlDocGetRootElement(doc));
    }

    ~Patch()
    {
        for (xmlNode* node : detached)
            xmlFreeNode(node);
    }

    NxPatchResult run(const std::vector<std::string>* sourceIds);

private:
    void detectStep();
    void collectIds(const xmlNode* node);
    QString freshId(const QString& prefix);

    bool applyChanges(const Source& source, const NxGtRegion& region);
    void writeCoords(xmlNode* element, const std::vector<NxVector>& polygon);
    void writeText(xmlNode* element, const QString& text);
    void writeContentType(xmlNode* element, int contentType);
    xmlNode* makeTextEquiv(const QString& text, const QString& indent);

    // Grows the outline of a line (and of its region) to hold box.
    void growToHold(xmlNode* element, const QRect& box);
    // Glyphs that no longer spell their word's new text go.
    void dropStaleGlyphs(xmlNode* word, const QString& text);
    // The text line with words that a new word's box lies on; null for none.
    xmlNode* lineUnder(const QRect& box) const;
    void addWordToLine(int region, xmlNode* line);
    void applyOrder();
    // A region the user turned into a text line (L): its element becomes one.
    void makeTextLine(const Source& source, const NxGtRegion& region, int index);
    xmlNode* newTextLine(const NxGtRegion& region, const QString& indent);
    void writePageAttributes();
    // Baselines the user deleted go from their lines.
    void removeBaselines();

    void detach(xmlNode* element);
    bool isAttached(const xmlNode* node) const;
    void removeReferences();
    void addRegions(const std::vector<int>& regions);
    void setLastChange();

    xmlNode* element(const char* name);
    xmlNode* text(const QString& content);
    // Appends child to parent on a line of its own when the document is
    // indented; parentIndent is what precedes the parent.
    void appendIndented(xmlNode* parent, xmlNode* child, const QString& parentIndent);
    void closeIndented(xmlNode* parent, const QString& parentIndent);
    // Puts a new element among existing children: before `before`, or last.
    void insertAmong(xmlNode* parent, xmlNode* child, xmlNode* before);
    QString childIndent(const xmlNode* parent) const;
    xmlNode* makeCoords(const std::vector<QPoint>& points, const QString& indent);

    xmlDoc* doc;
    const NxPageTree& tree;
    const NxGT& page;
    xmlNs* ns = nullptr;
    QSize size;
    QString step;                   // one level of indentation; empty for a document without
    std::set<QString> ids;          // every id of the document
    std::set<std::string> removedIds;
    std::vector<xmlNode*> detached; // freed when the patch ends
    std::vector<xmlNode*> regionElement; // per region of the page: its element once known
    NxPatchResult result;
};

void Patch::detectStep()
{
    const xmlNode* pageElement = tree.pageElement();
    const QString outer = indentBefore(pageElement);
    const QString inner = indentBefore(firstElementChild(pageElement));
    if (!inner.isEmpty() && inner.startsWith(outer) && inner.size() > outer.size())
        step = inner.mid(outer.size());
    else if (!inner.isEmpty() || !outer.isEmpty())
        step = "    ";
}

void Patch::collectIds(const xmlNode* node)
{
    for (const xmlNode* child = node; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (NxLibXml::hasAttribute(child, "id"))
            ids.insert(NxLibXml::attribute(child, "id"));
        collectIds(child->children);
    }
}

QString Patch::freshId(const QString& prefix)
{
    for (int n = 1;; ++n) {
        const QString id = prefix + QString::number(n);
        if (ids.insert(id).second)
            return id;
    }
}

xmlNode* Patch::element(const char* name)
{
    return xmlNewDocNode(doc, ns, reinterpret_cast<const xmlChar*>(name), nullptr);
}

xmlNode* Patch::text(const QString& content)
{
    const QByteArray utf8 = content.toUtf8();
    return xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(utf8.constData()), int(utf8.size()));
}

void Patch::appendIndented(xmlNode* parent, xmlNode* child, const QString& parentIndent)
{
    if (!parentIndent.isEmpty() && !step.isEmpty())
        xmlAddChild(parent, text(parentIndent + step));
    xmlAddChild(parent, child);
}

void Patch::closeIndented(xmlNode* parent, const QString& parentIndent)
{
    if (!parentIndent.isEmpty() && !step.isEmpty() && parent->children)
        xmlAddChild(parent, text(parentIndent));
}

QString Patch::childIndent(const xmlNode* parent) const
{
    // Children written on one line with their parent stay so.
    if (const xmlNode* first = firstElementChild(parent))
        return indentBefore(first);
    const QString outer = indentBefore(parent);
    return outer.isEmpty() || step.isEmpty() ? QString() : outer + step;
}

void Patch::insertAmong(xmlNode* parent, xmlNode* child, xmlNode* before)
{
    const QString indent = childIndent(parent);
    if (before) {
        xmlAddPrevSibling(before, child);
        if (!indent.isEmpty())
            linkBefore(before, text(indent));
        return;
    }
    xmlNode* last = parent->last;
    if (isWhitespaceText(last)) {
        xmlAddPrevSibling(last, child);
        if (!indent.isEmpty())
            linkBefore(child, text(indent));
        return;
    }
    if (!indent.isEmpty()) {
        xmlAddChild(parent, text(indent));
        xmlAddChild(parent, child);
        xmlAddChild(parent, text(indentBefore(parent)));
    } else {
        xmlAddChild(parent, child);
    }
}

xmlNode* Patch::makeCoords(const std::vector<QPoint>& points, const QString& indent)
{
    xmlNode* coords = element("Coords");
    if (tree.usesPointsAttribute()) {
        NxLibXml::setAttribute(coords, "points", pointsText(points));
        return coords;
    }
    for (const QPoint& p : points) {
        xmlNode* point = element("Point");
        NxLibXml::setAttribute(point, "x", QString::number(p.x()));
        NxLibXml::setAttribute(point, "y", QString::number(p.y()));
        appendIndented(coords, point, indent);
    }
    closeIndented(coords, indent);
    return coords;
}

void Patch::writeCoords(xmlNode* owner, const std::vector<NxVector>& polygon)
{
    xmlNode* coords = tree.child(owner, "Coords");
    const std::vector<QPoint> points = NxPageLayout::integerOutline(polygon, size);
    if (NxLibXml::hasAttribute(coords, "points")) {
        NxLibXml::setAttribute(coords, "points", pointsText(points));
        return;
    }
    // Point children: the new points take the place and the layout of the old.
    const QString inner = indentBefore(firstElementChild(coords));
    const QString closing = isWhitespaceText(coords->last) ? NxLibXml::toQString(coords->last->content) : QString();
    while (xmlNode* child = coords->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    for (const QPoint& p : points) {
        xmlNode* point = element("Point");
        NxLibXml::setAttribute(point, "x", QString::number(p.x()));
        NxLibXml::setAttribute(point, "y", QString::number(p.y()));
        if (!inner.isEmpty())
            xmlAddChild(coords, text(inner));
        xmlAddChild(coords, point);
    }
    if (!closing.isEmpty())
        xmlAddChild(coords, text(closing));
}

xmlNode* Patch::makeTextEquiv(const QString& content, const QString& indent)
{
    xmlNode* equiv = element("TextEquiv");
    if (tree.needsPlainText()) {
        xmlNode* plain = element("PlainText");
        NxLibXml::setContent(plain, content);
        appendIndented(equiv, plain, indent);
    }
    xmlNode* unicode = element("Unicode");
    NxLibXml::setContent(unicode, content);
    appendIndented(equiv, unicode, indent);
    closeIndented(equiv, indent);
    return equiv;
}

void Patch::writeText(xmlNode* owner, const QString& content)
{
    xmlNode* equiv = tree.textEquiv(owner);
    if (!equiv) {
        if (content.isEmpty())
            return;
        // In every version a TextEquiv follows the outline and the glyphs,
        // words or lines, and comes before the text style; in words and lines
        // also before the user attributes and labels, which regions have
        // before their lines.
        const bool region = tree.is(owner, "TextRegion");
        xmlNode* before = nullptr;
        for (xmlNode* child : NxLibXml::childElements(owner)) {
            if (tree.is(child, "TextStyle")
                || (!region && (tree.is(child, "UserDefined") || tree.is(child, "Labels")))) {
                before = child;
                break;
            }
        }
        insertAmong(owner, makeTextEquiv(content, childIndent(owner)), before);
        return;
    }
    xmlNode* unicode = tree.child(equiv, "Unicode");
    if (!unicode) {
        unicode = element("Unicode");
        insertAmong(equiv, unicode, nullptr);
    }
    const QString old = NxLibXml::content(unicode);
    NxLibXml::setContent(unicode, content);
    if (xmlNode* plain = tree.child(equiv, "PlainText")) {
        if (NxLibXml::content(plain) == old)
            NxLibXml::setContent(plain, content);
    }
}

void Patch::writeContentType(xmlNode* owner, int contentType)
{
    static const char* const names[] = {"Undefined", "Printed", "Manuscript", "Signature",
                                        "Image", "Other", "Registration Number"};
    const QString id = NxLibXml::attribute(owner, "id");
    if (!tree.hasProductionAttribute()) {
        if (contentType >= 0 && contentType <= 6) {
            result.warnings << QString("%1: the content type %2 cannot be stored in a PAGE %3 file")
                                   .arg(id, names[contentType], tree.version());
        }
        return;
    }
    QString custom = NxLibXml::attribute(owner, "custom");
    const QString own = NxPageTree::customValue(custom, "structure", "type");
    const bool ownType = std::find(std::begin(ownStructureTypes), std::end(ownStructureTypes), own)
                         != std::end(ownStructureTypes);
    QString structure;
    switch (contentType) {
    case 1:
    case 2:
        NxLibXml::setAttribute(owner, "production", contentType == 1 ? "printed" : "handwritten-cursive");
        break;
    case 3: structure = "signature"; break;
    case 4: structure = "image"; break;
    case 5: structure = "other"; break;
    case 6: structure = "registration-number"; break;
    default:
        result.warnings << QString("%1: an undefined content type is not stored").arg(id);
        return;
    }
    if (!structure.isEmpty() || ownType) {
        custom = withCustomValue(custom, "structure", "type", structure);
        if (custom.isEmpty())
            NxLibXml::removeAttribute(owner, "custom");
        else
            NxLibXml::setAttribute(owner, "custom", custom);
    }
}

bool Patch::applyChanges(const Source& source, const NxGtRegion& region)
{
    bool changed = false;
    if (!sameOutline(source.region.polygon, region.polygon)) {
        if (region.polygon.empty()) {
            result.warnings << QString("%1: a region without outline keeps its old one")
                                   .arg(NxLibXml::attribute(source.element, "id"));
        } else {
            writeCoords(source.element, region.polygon);
            if (source.kind == SourceKind::Word)
                growToHold(source.element->parent, boxOf(region.polygon));
            changed = true;
        }
    }
    if (source.kind == SourceKind::Image) {
        if (!region.text.empty() && region.text != source.region.text) {
            result.warnings << QString("%1: an image region holds no text")
                                   .arg(NxLibXml::attribute(source.element, "id"));
        }
        return changed;
    }
    if (region.text != source.region.text) {
        writeText(source.element, QString::fromStdString(region.text));
        if (source.kind == SourceKind::Word)
            dropStaleGlyphs(source.element, QString::fromStdString(region.text));
        changed = true;
    }
    if (region.contentType != source.region.contentType) {
        const QString before = NxLibXml::attribute(source.element, "production")
                               + NxLibXml::attribute(source.element, "custom");
        writeContentType(source.element, region.contentType);
        changed = changed
                  || before
                         != NxLibXml::attribute(source.element, "production")
                                + NxLibXml::attribute(source.element, "custom");
    }
    return changed;
}

void Patch::growToHold(xmlNode* element, const QRect& box)
{
    for (xmlNode* e = element; e && (tree.is(e, "TextLine") || tree.is(e, "TextRegion")); e = e->parent) {
        const std::vector<NxVector> outline = tree.coordsOf(e);
        if (outline.empty() || !tree.child(e, "Coords"))
            return;
        const QRect own = boxOf(outline);
        if (own.contains(box))
            return;
        // A rectangle stays a rectangle; any other outline becomes the box of both.
        writeCoords(e, cornersOf(own | box));
    }
}

void Patch::dropStaleGlyphs(xmlNode* word, const QString& text)
{
    const std::vector<xmlNode*> glyphs = tree.children(word, "Glyph");
    if (glyphs.empty())
        return;
    QString spelled;
    for (const xmlNode* glyph : glyphs)
        spelled += tree.textOf(glyph);
    if (spelled == text)
        return;
    for (xmlNode* glyph : glyphs) {
        const QString id = NxLibXml::attribute(glyph, "id");
        if (!id.isEmpty())
            removedIds.insert(id.toStdString());
        detach(glyph);
    }
}

xmlNode* Patch::lineUnder(const QRect& box) const
{
    xmlNode* best = nullptr;
    long long bestOverlap = 0;
    const QPoint center = box.center();
    std::vector<xmlNode*> pending{tree.pageElement()};
    while (!pending.empty()) {
        xmlNode* node = pending.back();
        pending.pop_back();
        for (xmlNode* child : NxLibXml::childElements(node)) {
            if (tree.is(child, "TextLine")) {
                // Lines without words are regions of their own on the page.
                if (!tree.child(child, "Word"))
                    continue;
                const QRect line = boxOf(tree.coordsOf(child));
                if (center.y() < line.top() || center.y() > line.bottom())
                    continue;
                const QRect overlap = line.intersected(box);
                const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
                if (area > bestOverlap) {
                    best = child;
                    bestOverlap = area;
                }
            } else if (tree.is(child, "TextRegion") || NxLibXml::toQString(child->name).endsWith("Region")) {
                pending.push_back(child);
            }
        }
    }
    return best;
}

void Patch::addWordToLine(int index, xmlNode* line)
{
    const NxGtRegion& region = page.regions[size_t(index)];
    const QRect box = boxOf(region.polygon);
    // Among the line's words by where it starts; the line's own text and
    // style come after its words.
    xmlNode* before = nullptr;
    xmlNode* afterWords = nullptr;
    for (xmlNode* child : NxLibXml::childElements(line)) {
        if (tree.is(child, "Word")) {
            afterWords = nullptr;
            if (!before && boxOf(tree.coordsOf(child)).center().x() > box.center().x())
                before = child;
        } else if (!afterWords && !tree.is(child, "Coords") && !tree.is(child, "Baseline")
                   && !tree.is(child, "AlternativeImage")) {
            afterWords = child;
        }
    }
    if (!before)
        before = afterWords;
    const QString wordIndent = childIndent(line);
    const QString partIndent = wordIndent.isEmpty() || step.isEmpty() ? QString() : wordIndent + step;
    xmlNode* word = element("Word");
    const QString wordId = freshId("gm_w");
    NxLibXml::setAttribute(word, "id", wordId);
    appendIndented(word, makeCoords(NxPageLayout::integerOutline(region.polygon, size), partIndent), wordIndent);
    const QString content = QString::fromStdString(region.text);
    if (!content.isEmpty())
        appendIndented(word, makeTextEquiv(content, partIndent), wordIndent);
    closeIndented(word, wordIndent);
    if (region.contentType >= 1 && region.contentType <= 6)
        writeContentType(word, region.contentType);
    insertAmong(line, word, before);
    growToHold(line, box);
    result.regionIds[size_t(index)] = wordId.toStdString();
    regionElement[size_t(index)] = word;
    ++result.added;
}

xmlNode* Patch::newTextLine(const NxGtRegion& region, const QString& indent)
{
    const QString inner = indent.isEmpty() || step.isEmpty() ? QString() : indent + step;
    xmlNode* line = element("TextLine");
    NxLibXml::setAttribute(line, "id", freshId("gm_l"));
    appendIndented(line, makeCoords(NxPageLayout::integerOutline(region.polygon, size), inner), indent);
    // Along the lower edge, from its left to its right end.
    const QRect box = boxOf(region.polygon);
    if (tree.usesPointsAttribute()) {
        xmlNode* baseline = element("Baseline");
        NxLibXml::setAttribute(baseline, "points", pointsText({QPoint(box.left(), box.bottom()), QPoint(box.right(), box.bottom())}));
        appendIndented(line, baseline, indent);
    }
    const QString content = QString::fromStdString(region.text);
    if (!content.isEmpty())
        appendIndented(line, makeTextEquiv(content, inner), indent);
    closeIndented(line, indent);
    return line;
}

void Patch::makeTextLine(const Source& source, const NxGtRegion& region, int index)
{
    xmlNode* line = nullptr;
    switch (source.kind) {
    case SourceKind::Image:
        result.warnings << QString("%1: an image region cannot become a text line")
                               .arg(NxLibXml::attribute(source.element, "id"));
        return;
    case SourceKind::Line:
        return;
    case SourceKind::TextRegion: {
        // The region keeps its text and gets the line, holding the same text.
        xmlNode* before = nullptr;
        for (xmlNode* child : NxLibXml::childElements(source.element)) {
            if (tree.is(child, "TextEquiv") || tree.is(child, "TextStyle") || tree.is(child, "UserDefined")
                || tree.is(child, "Labels") || NxLibXml::toQString(child->name).endsWith("Region")) {
                before = child;
                break;
            }
        }
        line = newTextLine(region, childIndent(source.element));
        insertAmong(source.element, line, before);
        break;
    }
    case SourceKind::Word: {
        // The word leaves its line for a line of its own, after it.
        xmlNode* oldLine = source.element->parent;
        xmlNode* textRegion = oldLine ? oldLine->parent : nullptr;
        if (!textRegion)
            return;
        line = newTextLine(region, indentBefore(oldLine));
        xmlNode* next = oldLine->next;
        while (next && next->type != XML_ELEMENT_NODE)
            next = next->next;
        insertAmong(textRegion, line, next);
        removedIds.insert(NxLibXml::attribute(source.element, "id").toStdString());
        detach(source.element);
        break;
    }
    }
    if (!line)
        return;
    result.regionIds[size_t(index)] = NxLibXml::attribute(line, "id").toStdString();
    regionElement[size_t(index)] = line;
    ++result.changed;
}

void Patch::applyOrder()
{
    // The regions, and the lines within each, in the page's order.
    xmlNode* pageElement = tree.pageElement();
    std::vector<xmlNode*> regions;
    std::vector<std::pair<xmlNode*, std::vector<xmlNode*>>> lines;
    for (xmlNode* e : regionElement) {
        if (!e || !isAttached(e))
            continue;
        xmlNode* top = e;
        while (top->parent && top->parent != pageElement)
            top = top->parent;
        if (top->parent != pageElement)
            continue;
        if (std::find(regions.begin(), regions.end(), top) == regions.end())
            regions.push_back(top);
        xmlNode* line = tree.is(e, "TextLine") ? e : tree.is(e->parent, "TextLine") ? e->parent : nullptr;
        if (!line)
            continue;
        auto found = std::find_if(lines.begin(), lines.end(), [line](const auto& l) { return l.first == line->parent; });
        if (found == lines.end()) {
            lines.push_back({line->parent, {}});
            found = lines.end() - 1;
        }
        if (std::find(found->second.begin(), found->second.end(), line) == found->second.end())
            found->second.push_back(line);
    }
    // Only an order the user changed is written: a file whose own order
    // differs from its reading order keeps both as they were.
    std::vector<std::string> read;
    std::set<std::string> present;
    for (const NxGtRegion& region : page.regions)
        present.insert(region.sourceId);
    for (const Source& source : tree.sources()) {
        if (present.count(source.region.sourceId))
            read.push_back(source.region.sourceId);
    }
    std::vector<std::string> now;
    std::set<std::string> listed;
    for (const NxGtRegion& region : page.regions) {
        if (!region.sourceId.empty() && std::find(read.begin(), read.end(), region.sourceId) != read.end()
            && listed.insert(region.sourceId).second)
            now.push_back(region.sourceId);
    }
    if (now == read)
        return;

    bool changed = NxPageOrder::reorderChildren(pageElement, regions);
    for (const auto& [region, inRegion] : lines)
        changed = NxPageOrder::reorderChildren(region, inRegion) || changed;

    std::vector<std::string> ids;
    for (xmlNode* region : regions) {
        QString id = NxLibXml::attribute(region, "id");
        if (id.isEmpty()) {
            id = freshId("gm_r");
            NxLibXml::setAttribute(region, "id", id);
        }
        ids.push_back(id.toStdString());
    }
    if (xmlNode* readingOrder = tree.child(pageElement, "ReadingOrder")) {
        changed = NxPageOrder::orderReferences(tree, readingOrder, ids) || changed;
    } else if (ids.size() >= 2) {
        // Where the schemas have it: after the image variants, the border and the print space.
        xmlNode* before = nullptr;
        for (xmlNode* child : NxLibXml::childElements(pageElement)) {
            if (!tree.is(child, "AlternativeImage") && !tree.is(child, "Border") && !tree.is(child, "PrintSpace")) {
                before = child;
                break;
            }
        }
        const QString indent = childIndent(pageElement);
        const QString inner = indent.isEmpty() || step.isEmpty() ? QString() : indent + step;
        const QString refIndent = inner.isEmpty() ? QString() : inner + step;
        xmlNode* readingOrder = element("ReadingOrder");
        xmlNode* group = element("OrderedGroup");
        NxLibXml::setAttribute(group, "id", freshId("gm_ro"));
        for (size_t k = 0; k < ids.size(); ++k) {
            xmlNode* ref = element("RegionRefIndexed");
            NxLibXml::setAttribute(ref, "index", QString::number(k));
            NxLibXml::setAttribute(ref, "regionRef", QString::fromStdString(ids[k]));
            appendIndented(group, ref, inner);
        }
        closeIndented(group, inner);
        appendIndented(readingOrder, group, indent);
        closeIndented(readingOrder, indent);
        insertAmong(pageElement, readingOrder, before);
        changed = true;
    }
    if (changed)
        ++result.changed;
}

void Patch::removeBaselines()
{
    const auto near = [](const NxVector& a, const NxVector& b) {
        return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
    };
    const auto same = [&near](const NxLine& a, const NxLine& b) {
        return (near(a.getStart(), b.getStart()) && near(a.getEnd(), b.getEnd()))
               || (near(a.getStart(), b.getEnd()) && near(a.getEnd(), b.getStart()));
    };
    const std::vector<NxLine>& read = tree.baselines();
    for (size_t k = 0; k < read.size(); ++k) {
        const bool kept = std::any_of(page.textLines.begin(), page.textLines.end(),
                                      [&](const NxLine& line) { return same(line, read[k]); });
        xmlNode* element = tree.baselineElements()[k];
        if (kept || !isAttached(element))
            continue;
        detach(element);
        ++result.removed;
    }
}

void Patch::writePageAttributes()
{
    if (page.paperType == tree.paperType() && page.formType == tree.formType())
        return;
    if (tree.version() < "2017-07-15" && !tree.version().isEmpty()) {
        result.warnings << QString("The paper and form type cannot be stored in a PAGE %1 file").arg(tree.version());
        return;
    }
    static const char* const paperNames[] = {"void", "lined", "checked"};
    xmlNode* pageElement = tree.pageElement();
    xmlNode* userDefined = tree.child(pageElement, "UserDefined");
    const QString indent = childIndent(pageElement);
    const QString inner = indent.isEmpty() || step.isEmpty() ? QString() : indent + step;
    if (!userDefined) {
        // After the page's order, layers, relations and style; before its labels and regions.
        xmlNode* before = nullptr;
        for (xmlNode* child : NxLibXml::childElements(pageElement)) {
            const QString name = NxLibXml::toQString(child->name);
            if (name == "Labels" || name.endsWith("Region")) {
                before = child;
                break;
            }
        }
        userDefined = element("UserDefined");
        insertAmong(pageElement, userDefined, before);
    }
    const auto set = [&](const char* name, int value, int was) {
        if (value == was)
            return;
        xmlNode* attribute = nullptr;
        for (xmlNode* a : tree.children(userDefined, "UserAttribute")) {
            if (NxLibXml::attribute(a, "name") == name)
                attribute = a;
        }
        if (value < 0) {
            if (attribute)
                detach(attribute);
            return;
        }
        if (!attribute) {
            attribute = element("UserAttribute");
            NxLibXml::setAttribute(attribute, "name", name);
            if (!userDefined->children && !inner.isEmpty()) {
                appendIndented(userDefined, attribute, indent);
                closeIndented(userDefined, indent);
            } else {
                insertAmong(userDefined, attribute, nullptr);
            }
        }
        if (QByteArray(name) == "paperType" && value <= 2)
            NxLibXml::setAttribute(attribute, "description", paperNames[value]);
        else
            NxLibXml::removeAttribute(attribute, "description");
        NxLibXml::setAttribute(attribute, "type", "xsd:integer");
        NxLibXml::setAttribute(attribute, "value", QString::number(value));
    };
    set("paperType", page.paperType, tree.paperType());
    set("formType", page.formType, tree.formType());
    if (!firstElementChild(userDefined))
        detach(userDefined);
    ++result.changed;
}

void Patch::detach(xmlNode* node)
{
    if (isWhitespaceText(node->prev)) {
        xmlNode* space = node->prev;
        xmlUnlinkNode(space);
        xmlFreeNode(space);
    }
    xmlUnlinkNode(node);
    detached.push_back(node);
}

bool Patch::isAttached(const xmlNode* node) const
{
    while (node && node->type != XML_DOCUMENT_NODE)
        node = node->parent;
    return node != nullptr;
}

void Patch::removeReferences()
{
    if (removedIds.empty())
        return;
    // Only the reading order, layers and relations refer to regions, always
    // through a regionRef attribute.
    std::vector<xmlNode*> referring;
    std::vector<xmlNode*> pending{xmlDocGetRootElement(doc)};
    while (!pending.empty()) {
        xmlNode* node = pending.back();
        pending.pop_back();
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (removedIds.count(NxLibXml::attribute(child, "regionRef").toStdString()))
                referring.push_back(child);
            pending.push_back(child);
        }
    }

    const auto isGroup = [this](const xmlNode* node) {
        return tree.is(node, "OrderedGroup") || tree.is(node, "UnorderedGroup") || tree.is(node, "OrderedGroupIndexed")
               || tree.is(node, "UnorderedGroupIndexed");
    };
    // Containers the schemas require to hold one member at least.
    const auto mustHoldMembers = [this, &isGroup](const xmlNode* node) {
        return isGroup(node) || tree.is(node, "ReadingOrder") || tree.is(node, "Layer") || tree.is(node, "Layers")
               || tree.is(node, "Relations");
    };
    const auto hasMembers = [this](const xmlNode* node) {
        for (xmlNode* child : NxLibXml::childElements(node)) {
            if (!tree.is(child, "UserDefined") && !tree.is(child, "Labels"))
                return true;
        }
        return false;
    };

    for (xmlNode* node : referring) {
        if (!isAttached(node))
            continue;
        if (isGroup(node)) {
            NxLibXml::removeAttribute(node, "regionRef");
            continue;
        }
        xmlNode* parent = node->parent;
        detach(node);
        ++result.removed;
        while (parent && parent->type == XML_ELEMENT_NODE) {
            xmlNode* above = parent->parent;
            if (tree.is(parent, "Relation") || (mustHoldMembers(parent) && !hasMembers(parent))) {
                detach(parent);
                parent = above;
            } else {
                break;
            }
        }
    }
}

void Patch::addRegions(const std::vector<int>& regions)
{
    std::vector<int> words;
    std::vector<int> images;
    for (int index : regions)
        (page.regions[size_t(index)].contentType == 4 ? images : words).push_back(index);

    xmlNode* pageElement = tree.pageElement();
    const QString indent = childIndent(pageElement);
    const QString inner = indent.isEmpty() || step.isEmpty() ? QString() : indent + step;
    std::vector<QString> newRegionIds;

    if (!words.empty()) {
        const std::vector<NxPageLayout::Block> blocks = NxPageLayout::layout(page, size, words);
        QRect all;
        for (const NxPageLayout::Block& block : blocks)
            all |= block.box;
        xmlNode* textRegion = element("TextRegion");
        const QString regionId = freshId("gm_r");
        NxLibXml::setAttribute(textRegion, "id", regionId);
        newRegionIds.push_back(regionId);
        appendIndented(textRegion, makeCoords({all.topLeft(), all.topRight(), all.bottomRight(), all.bottomLeft()}, inner),
                       indent);
        QStringList lineTexts;
        for (const NxPageLayout::Block& block : blocks) {
            for (const NxPageLayout::Line& line : block.lines) {
                const QString lineIndent = inner;
                const QString wordIndent = lineIndent.isEmpty() ? QString() : lineIndent + step;
                const QString partIndent = wordIndent.isEmpty() ? QString() : wordIndent + step;
                xmlNode* textLine = element("TextLine");
                NxLibXml::setAttribute(textLine, "id", freshId("gm_l"));
                const QRect& b = line.box;
                appendIndented(textLine, makeCoords({b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()}, wordIndent),
                               lineIndent);
                QStringList wordTexts;
                for (const NxPageLayout::Word& w : line.words) {
                    const NxGtRegion& region = page.regions[size_t(w.region)];
                    xmlNode* word = element("Word");
                    const QString wordId = freshId("gm_w");
                    NxLibXml::setAttribute(word, "id", wordId);
                    result.regionIds[size_t(w.region)] = wordId.toStdString();
                    regionElement[size_t(w.region)] = word;
                    appendIndented(word, makeCoords(w.outline, partIndent), wordIndent);
                    const QString content = QString::fromStdString(region.text);
                    if (!content.isEmpty()) {
                        appendIndented(word, makeTextEquiv(content, partIndent), wordIndent);
                        wordTexts << content;
                    }
                    closeIndented(word, wordIndent);
                    if (region.contentType >= 1 && region.contentType <= 6)
                        writeContentType(word, region.contentType);
                    appendIndented(textLine, word, lineIndent);
                }
                if (!wordTexts.isEmpty())
                    appendIndented(textLine, makeTextEquiv(wordTexts.join(' '), wordIndent), lineIndent);
                closeIndented(textLine, lineIndent);
                appendIndented(textRegion, textLine, indent);
                lineTexts << wordTexts.join(' ');
            }
        }
        const QString regionText = lineTexts.join('\n');
        if (!regionText.trimmed().isEmpty())
            appendIndented(textRegion, makeTextEquiv(regionText, inner), indent);
        closeIndented(textRegion, indent);
        insertAmong(pageElement, textRegion, nullptr);
        result.added += int(words.size());
    }

    for (int index : images) {
        const NxGtRegion& region = page.regions[size_t(index)];
        xmlNode* imageRegion = element("ImageRegion");
        const QString id = freshId("gm_i");
        NxLibXml::setAttribute(imageRegion, "id", id);
        result.regionIds[size_t(index)] = id.toStdString();
        regionElement[size_t(index)] = imageRegion;
        newRegionIds.push_back(id);
        appendIndented(imageRegion, makeCoords(NxPageLayout::integerOutline(region.polygon, size), inner), indent);
        closeIndented(imageRegion, indent);
        insertAmong(pageElement, imageRegion, nullptr);
        ++result.added;
    }

    // New regions are read after all others.
    xmlNode* readingOrder = tree.child(pageElement, "ReadingOrder");
    xmlNode* group = readingOrder ? firstElementChild(readingOrder) : nullptr;
    if (!group || newRegionIds.empty())
        return;
    const bool ordered = tree.is(group, "OrderedGroup");
    if (!ordered && !tree.is(group, "UnorderedGroup"))
        return;
    int index = -1;
    for (xmlNode* member : NxLibXml::childElements(group))
        index = std::max(index, NxLibXml::attribute(member, "index").toInt());
    for (const QString& id : newRegionIds) {
        xmlNode* ref = element(ordered ? "RegionRefIndexed" : "RegionRef");
        if (ordered)
            NxLibXml::setAttribute(ref, "index", QString::number(++index));
        NxLibXml::setAttribute(ref, "regionRef", id);
        insertAmong(group, ref, nullptr);
    }
}

void Patch::setLastChange()
{
    xmlNode* metadata = tree.child(tree.rootElement(), "Metadata");
    xmlNode* lastChange = tree.child(metadata, "LastChange");
    if (lastChange)
        NxLibXml::setContent(lastChange, QDateTime::currentDateTime().toString(Qt::ISODate));
}

NxPatchResult Patch::run(const std::vector<std::string>* sourceIds)
{
    for (const NxGtRegion& region : page.regions) {
        if (!NxLibXml::isXmlText(QString::fromStdString(region.text))) {
            result.error = QString("the text \"%1\" holds characters an XML file cannot carry")
                               .arg(QString::fromStdString(region.text));
            return result;
        }
    }

    std::map<std::string, const Source*> byId;
    for (const Source& source : tree.sources())
        byId.emplace(source.region.sourceId, &source);
    std::set<std::string> known;
    if (sourceIds) {
        known.insert(sourceIds->begin(), sourceIds->end());
    } else {
        for (const Source& source : tree.sources())
            known.insert(source.region.sourceId);
    }

    // Which elements stay, and which regions are new.
    result.regionIds.assign(page.regions.size(), std::string());
    regionElement.assign(page.regions.size(), nullptr);
    std::set<std::string> kept;
    std::vector<std::pair<const Source*, const NxGtRegion*>> matched;
    std::vector<int> fresh;
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const NxGtRegion& region = page.regions[i];
        const auto found = byId.find(region.sourceId);
        if (region.sourceId.empty() || found == byId.end() || !kept.insert(region.sourceId).second) {
            fresh.push_back(int(i));
            continue;
        }
        matched.emplace_back(found->second, &region);
        result.regionIds[i] = region.sourceId;
        regionElement[i] = found->second->element;
    }
    std::vector<const Source*> gone;
    for (const Source& source : tree.sources()) {
        if (known.count(source.region.sourceId) && !kept.count(source.region.sourceId))
            gone.push_back(&source);
    }

    // Lines and regions whose text is their parts' texts joined stay so;
    // their texts are taken before anything changes.
    struct Joined {
        xmlNode* element;
        bool consistent;
    };
    std::vector<Joined> joined;
    std::set<xmlNode*> seen;
    const auto wordsJoined = [this](const xmlNode* line) {
        QStringList texts;
        for (xmlNode* word : tree.children(line, "Word")) {
            const QString t = tree.textOf(word);
            if (!t.isEmpty())
                texts << t;
        }
        return texts.join(' ');
    };
    const auto linesJoined = [this](const xmlNode* region) {
        QStringList texts;
        for (xmlNode* line : tree.children(region, "TextLine"))
            texts << tree.textOf(line);
        return texts.join('\n');
    };
    const auto remember = [&](const Source* source) {
        xmlNode* line = source->kind == SourceKind::Word ? source->element->parent : nullptr;
        xmlNode* region = source->kind == SourceKind::Word ? (line ? line->parent : nullptr)
                          : source->kind == SourceKind::Line ? source->element->parent
                                                             : nullptr;
        if (line && tree.is(line, "TextLine") && seen.insert(line).second && tree.textEquiv(line))
            joined.push_back({line, inStep(tree.textOf(line), wordsJoined(line))});
        if (region && tree.is(region, "TextRegion") && seen.insert(region).second && tree.textEquiv(region))
            joined.push_back({region, inStep(tree.textOf(region), linesJoined(region))});
    };
    for (const auto& [source, region] : matched) {
        const bool leavesLine = region->attrType == 2 && source->region.attrType != 2;
        if (region->text != source->region.text || leavesLine)
            remember(source);
    }
    for (const Source* source : gone)
        remember(source);
    // New words go into the text line they lie on.
    std::vector<std::pair<int, xmlNode*>> intoLines;
    for (int index : fresh) {
        const NxGtRegion& region = page.regions[size_t(index)];
        if (region.contentType == 4 || region.polygon.empty())
            continue;
        if (xmlNode* line = lineUnder(boxOf(region.polygon))) {
            intoLines.emplace_back(index, line);
            Source asWord{nullptr, SourceKind::Word, region};
            if (xmlNode* word = tree.child(line, "Word")) {
                asWord.element = word;
                remember(&asWord);
            }
        }
    }

    for (const auto& [source, region] : matched) {
        const int index = int(region - page.regions.data());
        if (region->attrType == 2 && source->region.attrType != 2) {
            makeTextLine(*source, *region, index);
            continue;
        }
        if (applyChanges(*source, *region))
            ++result.changed;
    }

    for (const Source* source : gone) {
        xmlNode* parent = source->element->parent;
        removedIds.insert(NxLibXml::attribute(source->element, "id").toStdString());
        detach(source->element);
        ++result.removed;
        // A line or region emptied by the removal goes with it; kept, it would
        // come back as a region of its own when the file is read again.
        if (parent && tree.is(parent, "TextLine") && !tree.child(parent, "Word")) {
            xmlNode* region = parent->parent;
            removedIds.insert(NxLibXml::attribute(parent, "id").toStdString());
            detach(parent);
            ++result.removed;
            parent = region;
        }
        if (parent && tree.is(parent, "TextRegion") && !tree.child(parent, "TextLine")) {
            bool nested = false;
            for (xmlNode* child : NxLibXml::childElements(parent)) {
                const QString name = NxLibXml::toQString(child->name);
                nested = nested || name.endsWith("Region");
            }
            if (!nested) {
                removedIds.insert(NxLibXml::attribute(parent, "id").toStdString());
                detach(parent);
                ++result.removed;
            }
        }
    }
    removedIds.erase(std::string());

    std::vector<int> rest;
    for (int index : fresh) {
        const auto into = std::find_if(intoLines.begin(), intoLines.end(), [index](const auto& p) { return p.first == index; });
        if (into != intoLines.end() && isAttached(into->second))
            addWordToLine(index, into->second);
        else
            rest.push_back(index);
    }

    // Lines first: a region's text is made of its lines' texts.
    for (const bool lines : {true, false}) {
        for (const Joined& j : joined) {
            if (tree.is(j.element, "TextLine") != lines || !isAttached(j.element))
                continue;
            const QString now = lines ? wordsJoined(j.element) : linesJoined(j.element);
            if (!j.consistent) {
                if (!inStep(now, tree.textOf(j.element))) {
                    result.warnings << QString("%1: its text was not its %2' texts before, so it is left as it was")
                                           .arg(NxLibXml::attribute(j.element, "id"), lines ? "words" : "lines");
                }
                continue;
            }
            if (now != tree.textOf(j.element))
                writeText(j.element, now);
        }
    }

    removeReferences();
    addRegions(rest);
    applyOrder();
    writePageAttributes();
    removeBaselines();

    if (result.changed + result.removed + result.added > 0)
        setLastChange();
    return result;
}

} // namespace

NxPatchResult NxPagePatcher::patchBytes(const QByteArray& original, const QString& name, const NxGT& page,
                                        const std::vector<std::string>* sourceIds, QByteArray* out)
{
    NxPatchResult result;
    QString error;
    NxXmlDocPtr doc = NxLibXml::parse(original, name, &error);
    if (!doc) {
        result.error = error;
        return result;
    }
    const NxPageTree tree(doc.get());
    if (!tree.error().isEmpty()) {
        result.error = tree.error();
        return result;
    }
    {
        Patch patch(doc.get(), tree, page);
        result = patch.run(sourceIds);
    }
    if (!result.ok())
        return result;
    if (result.changed + result.removed + result.added == 0) {
        *out = original;
        return result;
    }
    QByteArray bytes = NxLibXml::serialize(doc.get(), original, &error);
    if (bytes.isEmpty()) {
        result.error = error;
        return result;
    }
    // A file that would not read back is never written.
    if (!NxLibXml::parse(bytes, name, &error)) {
        result.error = "the patched file would not be well-formed (" + error + ")";
        return result;
    }
    *out = bytes;
    return result;
}

namespace {

NxPatchResult patchFile(const QString& path, const NxGT& page, const std::vector<std::string>* sourceIds)
{
    QByteArray original;
    NxPatchResult result;
    if (!NxLibXml::readFile(path, &original, &result.error))
        return result;
    QByteArray bytes;
    result = NxPagePatcher::patchBytes(original, path, page, sourceIds, &bytes);
    if (!result.ok() || result.changed + result.removed + result.added == 0)
        return result;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.written = true;
    qCDebug(lcPageXml).noquote() << "patched" << path << ":" << result.changed << "changed," << result.removed
                                 << "removed," << result.added << "added";
    return result;
}

} // namespace

NxPatchResult NxPagePatcher::patch(const QString& path, const NxGT& page, const std::vector<std::string>& sourceIds)
{
    return patchFile(path, page, &sourceIds);
}

NxPatchResult NxPagePatcher::patch(const QString& path, const NxGT& page)
{
    return patchFile(path, page, nullptr);
}

} // namespace mrk

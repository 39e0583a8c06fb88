/*
 * Writes the edits of a page back into the parsed PAGE document, comparing each region with what
 * was read so that untouched elements are not rewritten, and keeping the file's indentation. run
 * is the public entry: it checks the texts, pairs the page's regions with the tree's sources by
 * id, notes which line and region texts equal their joined parts, and only then changes, removes
 * and adds elements. What run removes goes through detach into a shared list that the destructor
 * frees, so pointers taken earlier stay usable until the patch ends.
 */
#include "pagexml/NxPagePatch.h"

#include "gttool/NxContentType.h"
#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageLayout.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mrk {

namespace pagepatch {

// Null and other node types give false; a text node without content counts as white space, as the
// loop then finds nothing against it.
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
    // parent->last needs no update, because anchor still follows node. The node must not be linked
    // anywhere else when it comes here.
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
    // The whole text is returned, blank lines included, so that repeating it before a new element
    // reproduces the same layout.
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

// lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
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
    // Each corner of b is tried as the start, in both directions. With a = A B C D and b = B A D
    // C, start 1 matches backward: b[1], b[0], b[3], b[2]. Adding n before subtracting i keeps the
    // unsigned index from wrapping below zero.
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
    // simplified trims the ends and folds inner white space, line breaks too, so "Hello , ( world
    // )" ends up as "Hello, (world)".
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
    // QRect's right and bottom are the last pixel inside, left + width - 1: a box at 10,20 of size
    // 5 x 5 gives corners from 10,20 to 14,24.
    return {NxVector(box.left(), box.top()), NxVector(box.right(), box.top()), NxVector(box.right(), box.bottom()),
            NxVector(box.left(), box.bottom())};
}

// Sets or removes one key of a group in a custom attribute value
// ("readingOrder {index:2;} structure {type:signature;}").
QString withCustomValue(const QString& custom, const QString& group, const QString& key, const QString& value)
{
    // The first capture holds the separator, so a group name is found only at the start or after
    // white space, and the separator survives the replacement below.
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
    // Other keys of the group stay in their order and the new entry goes last. An empty value
    // drops the key, and a group left without keys goes altogether: "readingOrder {index:2;}
    // structure {type:signature;}" without the type becomes "readingOrder {index:2;}".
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

} // namespace pagepatch

using namespace pagepatch;

void NxPagePatch::detectStep()
{
    // One level is what the page's first child has beyond the page itself: line breaks followed by
    // 2 and by 4 spaces give a step of 2 spaces. Four spaces serve when there are line breaks but
    // no such difference, and step stays empty when neither element starts a line.
    const xmlNode* pageElement = tree.pageElement();
    const QString outer = indentBefore(pageElement);
    const QString inner = indentBefore(firstElementChild(pageElement));
    if (!inner.isEmpty() && inner.startsWith(outer) && inner.size() > outer.size())
        step = inner.mid(outer.size());
    else if (!inner.isEmpty() || !outer.isEmpty())
        step = "    ";
}

void NxPagePatch::collectIds(const xmlNode* node)
{
    for (const xmlNode* child = node; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (NxLibXml::hasAttribute(child, "id"))
            ids.insert(NxLibXml::attribute(child, "id"));
        collectIds(child->children);
    }
}

QString NxPagePatch::freshId(const QString& prefix)
{
    for (int n = 1;; ++n) {
        const QString id = prefix + QString::number(n);
        // insert both tests and reserves the id, so two calls do not return the same one. With r1
        // and r2 taken, the prefix r gives r3.
        if (ids.insert(id).second)
            return id;
    }
}

xmlNode* NxPagePatch::element(const char* name)
{
    // The element comes back unlinked and belongs to the caller until it is linked into the tree.
    return xmlNewDocNode(doc, ns, reinterpret_cast<const xmlChar*>(name), nullptr);
}

xmlNode* NxPagePatch::text(const QString& content)
{
    const QByteArray utf8 = content.toUtf8();
    return xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(utf8.constData()), int(utf8.size()));
}

void NxPagePatch::appendIndented(xmlNode* parent, xmlNode* child, const QString& parentIndent)
{
    if (!parentIndent.isEmpty() && !step.isEmpty())
        xmlAddChild(parent, text(parentIndent + step));
    xmlAddChild(parent, child);
}

void NxPagePatch::closeIndented(xmlNode* parent, const QString& parentIndent)
{
    if (!parentIndent.isEmpty() && !step.isEmpty() && parent->children)
        xmlAddChild(parent, text(parentIndent));
}

QString NxPagePatch::childIndent(const xmlNode* parent) const
{
    // Children written on one line with their parent stay so.
    if (const xmlNode* first = firstElementChild(parent))
        return indentBefore(first);
    const QString outer = indentBefore(parent);
    return outer.isEmpty() || step.isEmpty() ? QString() : outer + step;
}

void NxPagePatch::insertAmong(xmlNode* parent, xmlNode* child, xmlNode* before)
{
    const QString indent = childIndent(parent);
    if (before) {
        // child takes over the white space that stood in front of before, and a fresh indent then
        // separates the two.
        xmlAddPrevSibling(before, child);
        if (!indent.isEmpty())
            linkBefore(before, text(indent));
        return;
    }
    xmlNode* last = parent->last;
    // The trailing white space indents the closing tag, so child goes in front of it and that text
    // stays last.
    if (isWhitespaceText(last)) {
        xmlAddPrevSibling(last, child);
        if (!indent.isEmpty())
            linkBefore(child, text(indent));
        return;
    }
    // No white space follows the last child here, so the break before the closing tag has to be
    // added too.
    if (!indent.isEmpty()) {
        xmlAddChild(parent, text(indent));
        xmlAddChild(parent, child);
        xmlAddChild(parent, text(indentBefore(parent)));
    } else {
        xmlAddChild(parent, child);
    }
}

xmlNode* NxPagePatch::makeCoords(const std::vector<QPoint>& points, const QString& indent)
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

void NxPagePatch::writeCoords(xmlNode* owner, const std::vector<NxVector>& polygon)
{
    xmlNode* coords = tree.child(owner, "Coords");
    const std::vector<QPoint> points = NxPageLayout::integerOutline(polygon, size);
    // The form this element already has decides, not the one that makeCoords gives to new
    // elements.
    if (NxLibXml::hasAttribute(coords, "points")) {
        NxLibXml::setAttribute(coords, "points", pointsText(points));
        return;
    }
    // Point children: the new points take the place and the layout of the old.
    const QString inner = indentBefore(firstElementChild(coords));
    // Both layout strings must be read before the loop below frees the nodes that hold them.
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

xmlNode* NxPagePatch::makeTextEquiv(const QString& content, const QString& indent)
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

void NxPagePatch::writeText(xmlNode* owner, const QString& content)
{
    xmlNode* equiv = tree.textEquiv(owner);
    if (!equiv) {
        // An owner without a TextEquiv does not get an empty one; a TextEquiv that exists is kept
        // and emptied instead.
        if (content.isEmpty())
            return;
        // In every version a TextEquiv follows the outline and the glyphs,
        // words or lines, and comes before the text style; in words and lines
        // also before the user attributes and labels, which regions have
        // before their lines.
        const bool region = tree.is(owner, "TextRegion");
        xmlNode* before = nullptr;
        // The first such child is the insertion point; with none, before stays null and the
        // TextEquiv goes last.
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
    // The old text is read before it is overwritten, because PlainText follows only if it was the
    // same; a plain text that differs is kept.
    const QString old = NxLibXml::content(unicode);
    NxLibXml::setContent(unicode, content);
    if (xmlNode* plain = tree.child(equiv, "PlainText")) {
        if (NxLibXml::content(plain) == old)
            NxLibXml::setContent(plain, content);
    }
}

void NxPagePatch::writeContentType(xmlNode* owner, int contentType)
{
    const QString id = NxLibXml::attribute(owner, "id");
    // Without the production attribute no content type is stored at all, not even in custom, and
    // only a known type is worth a warning.
    if (!tree.hasProductionAttribute()) {
        if (NxContentType::isKnown(contentType)) {
            result.warnings << QString("%1: the content type %2 cannot be stored in a PAGE %3 file")
                                   .arg(id, NxContentType::of(contentType).name, tree.version());
        }
        return;
    }
    const NxContentType& type = NxContentType::of(contentType);
    if (!NxContentType::isKnown(contentType) || (!type.pageProduction && !type.pageStructure)) {
        result.warnings << QString("%1: an undefined content type is not stored").arg(id);
        return;
    }
    QString custom = NxLibXml::attribute(owner, "custom");
    // A structure type of ours is replaced; one another tool wrote is kept
    // unless ours goes in its place.
    const bool ownType = NxContentType::fromPageStructure(NxPageTree::customValue(custom, "structure", "type")) >= 0;
    if (type.pageProduction)
        NxLibXml::setAttribute(owner, "production", type.pageProduction);
    const QString structure = type.pageStructure ? QString(type.pageStructure) : QString();
    // With no structure name of its own, the new type still clears an entry of ours, as an empty
    // value makes withCustomValue remove the key. An entry of another tool is then left alone.
    if (!structure.isEmpty() || ownType) {
        custom = withCustomValue(custom, "structure", "type", structure);
        if (custom.isEmpty())
            NxLibXml::removeAttribute(owner, "custom");
        else
            NxLibXml::setAttribute(owner, "custom", custom);
    }
}

// Compares with the region as it was read, not with the XML, so an untouched region causes no
// write and keeps its exact formatting. The result tells whether the element was altered.
bool NxPagePatch::applyChanges(const Source& source, const NxGtRegion& region)
{
    bool changed = false;
    if (!sameOutline(source.region.polygon, region.polygon)) {
        if (region.polygon.empty()) {
            result.warnings << QString("%1: a region without outline keeps its old one")
                                   .arg(NxLibXml::attribute(source.element, "id"));
        } else {
            writeCoords(source.element, region.polygon);
            // A word that was moved or enlarged may reach beyond its line, so the line has to grow
            // with it.
            if (source.kind == SourceKind::Word)
                growToHold(source.element->parent, boxOf(region.polygon));
            changed = true;
        }
    }
    // Image regions end here: a new outline counts, but text and content type are not written.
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
        // writeContentType may do no more than warn, so both attributes are compared before and
        // after to tell a real change.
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

void NxPagePatch::detach(xmlNode* node)
{
    // The indentation goes with its element; otherwise each removal would leave an empty line
    // behind.
    if (isWhitespaceText(node->prev)) {
        xmlNode* space = node->prev;
        xmlUnlinkNode(space);
        xmlFreeNode(space);
    }
    xmlUnlinkNode(node);
    // Freed only in the destructor, since the sources and the lists in run still point to such
    // nodes, and isAttached is asked about them later.
    detached.push_back(node);
}

bool NxPagePatch::isAttached(const xmlNode* node) const
{
    // A node below a detached element ends at null and not at the document, so it counts as gone
    // although its own parent link is intact.
    while (node && node->type != XML_DOCUMENT_NODE)
        node = node->parent;
    return node != nullptr;
}

void NxPagePatch::removeReferences()
{
    if (removedIds.empty())
        return;
    // Only the reading order, layers and relations refer to regions, always
    // through a regionRef attribute.
    std::vector<xmlNode*> referring;
    // References are gathered first and detached afterwards, as unlinking during the walk would
    // cut the sibling chain being followed.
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
        // User attributes and labels alone do not make a container filled.
        for (xmlNode* child : NxLibXml::childElements(node)) {
            if (!tree.is(child, "UserDefined") && !tree.is(child, "Labels"))
                return true;
        }
        return false;
    };

    for (xmlNode* node : referring) {
        // An earlier round may have taken this node away together with its container.
        if (!isAttached(node))
            continue;
        // A group is more than its reference: it loses the attribute and keeps its members.
        if (isGroup(node)) {
            NxLibXml::removeAttribute(node, "regionRef");
            continue;
        }
        xmlNode* parent = node->parent;
        detach(node);
        ++result.removed;
        // Goes up as long as parents become invalid. A Relation goes with any one of its
        // references, a container once it is empty: the last reference of the only group takes the
        // group and then ReadingOrder along, and the climb ends at the page. The upper parent is
        // read first because detach clears the link.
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

void NxPagePatch::setLastChange()
{
    xmlNode* metadata = tree.child(tree.rootElement(), "Metadata");
    xmlNode* lastChange = tree.child(metadata, "LastChange");
    // The time is local; a document without a LastChange element does not get one.
    if (lastChange)
        NxLibXml::setContent(lastChange, QDateTime::currentDateTime().toString(Qt::ISODate));
}

NxPatchResult NxPagePatch::run(const std::vector<std::string>* sourceIds)
{
    // All texts are checked before the first edit, so an error leaves the document as it was.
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
    // sourceIds limits what may be removed: a source that is not listed stays even when no region
    // of the page names it. With null, every source may go.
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
        // A region is new when it has no source id, one the tree lacks, or one an earlier region
        // has taken: of two regions with r1, the first keeps the element and the second is added.
        // kept.insert runs last, so only ids found in the tree get in.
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
            // Empty words are left out, or they would leave double spaces; empty lines do count in
            // linesJoined.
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
        // A word concerns its line and the region above, a line only its region, other kinds
        // nothing. seen lets each element in once, and elements without a TextEquiv of their own
        // are passed over.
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
    // The lines are looked up while the outlines are still as read; whether a line survives the
    // removals is checked further down.
    for (int index : fresh) {
        const NxGtRegion& region = page.regions[size_t(index)];
        if (region.contentType == 4 || region.polygon.empty())
            continue;
        if (xmlNode* line = lineUnder(boxOf(region.polygon))) {
            intoLines.emplace_back(index, line);
            // remember uses only the kind and the element's parent, so a word already in the line
            // serves to get the line and its region recorded.
            Source asWord{nullptr, SourceKind::Word, region};
            if (xmlNode* word = tree.child(line, "Word")) {
                asWord.element = word;
                remember(&asWord);
            }
        }
    }

    for (const auto& [source, region] : matched) {
        // region points into page.regions, so the distance between the pointers is its index.
        const int index = int(region - page.regions.data());
        if (region->attrType == 2 && source->region.attrType != 2) {
            makeTextLine(*source, *region, index);
            continue;
        }
        if (applyChanges(*source, *region))
            ++result.changed;
    }

    for (const Source* source : gone) {
        // The parent is read before detach clears the link. Removing the only word of a region's
        // only line can take all three elements, and removed then grows by 3.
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
            // A region without lines stays if it holds other regions, which would be lost with it.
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
    // The empty string is no id; left in, it would match in removeReferences wherever regionRef
    // reads as empty.
    removedIds.erase(std::string());

    std::vector<int> rest;
    for (int index : fresh) {
        const auto into = std::find_if(intoLines.begin(), intoLines.end(), [index](const auto& p) { return p.first == index; });
        // When the removals took the line, the new word is handed to addRegions with the others.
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
            // Text that did not match its parts before is not overwritten; a warning is given only
            // if the two differ now.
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

    // Needs the ids gathered by the removal loop, so it cannot run any earlier.
    removeReferences();
    addRegions(rest);
    applyOrder();
    writePageAttributes();
    removeBaselines();

    // Without any counted change the time stamp stays as it was, too.
    if (result.changed + result.removed + result.added > 0)
        setLastChange();
    return result;
}

} // namespace mrk

/*
 * Makes the structural edits of a patch directly on the libxml2 document: it builds regions, lines
 * and words, moves words into or out of lines, grows outlines, reorders elements, and drops glyphs
 * and baselines that no longer fit. regionElement and result.regionIds are both indexed like
 * page.regions, and an edit that gives a region a new element must enter it in both. removedIds
 * gathers the ids of glyphs and words taken out here. applyOrder finds its elements through
 * regionElement, so it has to run after the edits that fill it.
 */
#include "pagexml/NxPagePatch.h"

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageLayout.h"
#include "pagexml/NxPageOrder.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_set>

// The edits that change a PAGE document's structure rather than one element:
// lines that grow to hold their words, words that go into lines, regions that
// become lines, the reading order, the page's own attributes, baselines.

namespace mrk {

using namespace pagepatch;

// regions holds indices into page.regions. Those of content type 4 each become an ImageRegion,
// while all others share one new TextRegion, divided into lines by NxPageLayout. Two words and one
// image thus give two new regions in the file but add 3 to result.added.
void NxPagePatch::addRegions(const std::vector<int>& regions)
{
    std::vector<int> words;
    std::vector<int> images;
    for (int index : regions)
        (page.regions[size_t(index)].contentType == 4 ? images : words).push_back(index);

    xmlNode* pageElement = tree.pageElement();
    const QString indent = childIndent(pageElement);
    // An empty indent or step turns indenting off for the deeper levels as well, instead of giving
    // them half an indent.
    const QString inner = indent.isEmpty() || step.isEmpty() ? QString() : indent + step;
    std::vector<QString> newRegionIds;

    if (!words.empty()) {
        const std::vector<NxPageLayout::Block> blocks = NxPageLayout::layout(page, size, words);
        // Starts as a null rectangle. Uniting that with a box gives just the box, so the point 0,0
        // does not get into the region's outline.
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
                // The right and bottom of a QRect are the last pixels inside it: a box at x 10
                // with width 20 has its right corners at 29.
                const QRect& b = line.box;
                appendIndented(textLine, makeCoords({b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()}, wordIndent),
                               lineIndent);
                QStringList wordTexts;
                for (const NxPageLayout::Word& w : line.words) {
                    // The layout has regrouped the words, so only w.region, an index into
                    // page.regions, ties a new element back to its region.
                    const NxGtRegion& region = page.regions[size_t(w.region)];
                    xmlNode* word = element("Word");
                    const QString wordId = freshId("gm_w");
                    NxLibXml::setAttribute(word, "id", wordId);
                    result.regionIds[size_t(w.region)] = wordId.toStdString();
                    regionElement[size_t(w.region)] = word;
                    appendIndented(word, makeCoords(w.outline, partIndent), wordIndent);
                    const QString content = QString::fromStdString(region.text);
                    // A word without text gets no TextEquiv and stays out of the line's text, so
                    // "a", "" and "b" join to "a b" with a single space.
                    if (!content.isEmpty()) {
                        appendIndented(word, makeTextEquiv(content, partIndent), wordIndent);
                        wordTexts << content;
                    }
                    closeIndented(word, wordIndent);
                    // Only types 1 to 6 are written; a word of any other type goes without. Type 4
                    // does not come here, as it went to the images above.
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
        // A line without text still adds an empty string, which keeps one row for each line. If
        // nothing but line breaks results, the region gets no TextEquiv.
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
    // Only an existing group is extended; a page without a reading order does not get one here.
    xmlNode* group = readingOrder ? firstElementChild(readingOrder) : nullptr;
    if (!group || newRegionIds.empty())
        return;
    const bool ordered = tree.is(group, "OrderedGroup");
    if (!ordered && !tree.is(group, "UnorderedGroup"))
        return;
    // Continues after the highest index in use, whatever the gaps: members 0, 1 and 5 are followed
    // by 6. In an empty group the first new reference gets 0, and a member whose index is not a
    // number counts as 0.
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

// Climbs from a line through the text regions around it and enlarges each outline that does not
// hold box. It ends at the first one that does, taking it that the elements further out hold it
// too, and also at an element without an outline or of another kind.
void NxPagePatch::growToHold(xmlNode* element, const QRect& box)
{
    for (xmlNode* e = element; e && (tree.is(e, "TextLine") || tree.is(e, "TextRegion")); e = e->parent) {
        const std::vector<NxVector> outline = tree.coordsOf(e);
        if (outline.empty() || !tree.child(e, "Coords"))
            return;
        // An outline spanning 10,10 to 50,30 and a box from 40,20 to 80,28 give 10,10 to 80,30.
        const QRect own = boxOf(outline);
        if (own.contains(box))
            return;
        // A rectangle stays a rectangle; any other outline becomes the box of both.
        writeCoords(e, cornersOf(own | box));
    }
}

// Compares the glyphs' texts, joined in file order, with the word's new text: "a" and "b" stay for
// "ab". If the two differ, all glyphs go, including those whose letter still occurs.
void NxPagePatch::dropStaleGlyphs(xmlNode* word, const QString& text)
{
    const std::vector<xmlNode*> glyphs = tree.children(word, "Glyph");
    if (glyphs.empty())
        return;
    QString spelled;
    for (const xmlNode* glyph : glyphs)
        spelled += tree.textOf(glyph);
    if (spelled == text)
        return;
    // glyphs is a list of its own, so detaching one does not upset the loop. The id is noted while
    // the glyph is still in the document.
    for (xmlNode* glyph : glyphs) {
        const QString id = NxLibXml::attribute(glyph, "id");
        if (!id.isEmpty())
            removedIds.insert(id.toStdString());
        detach(glyph);
    }
}

// Looks for the line that a new word belongs to: of the lines whose height spans the middle of
// box, the one it overlaps most, or null. A box level with a line but beyond its end overlaps it
// by nothing and is not matched. On equal overlap the line visited first stays.
xmlNode* NxPagePatch::lineUnder(const QRect& box) const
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
                // 1LL makes the product 64 bits wide: 50000 x 50000 is 2500000000, more than a
                // 32-bit int can hold.
                const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
                if (area > bestOverlap) {
                    best = child;
                    bestOverlap = area;
                }
            } else if (tree.is(child, "TextRegion") || NxLibXml::toQString(child->name).endsWith("Region")) {
                // Regions of other kinds are entered too, since text regions can be nested in
                // them, as in a table. The stack takes the place of recursion.
                pending.push_back(child);
            }
        }
    }
    return best;
}

// Builds a word from the region, puts it in its place in the line and enlarges the line and its
// regions to hold it. The line's own text is not touched here.
void NxPagePatch::addWordToLine(int index, xmlNode* line)
{
    const NxGtRegion& region = page.regions[size_t(index)];
    const QRect box = boxOf(region.polygon);
    // Among the line's words by where it starts; the line's own text and
    // style come after its words.
    xmlNode* before = nullptr;
    xmlNode* afterWords = nullptr;
    for (xmlNode* child : NxLibXml::childElements(line)) {
        if (tree.is(child, "Word")) {
            // Each word resets this, so after the loop it names the first element behind the last
            // word. With Coords, Word, Word and TextEquiv it is the TextEquiv.
            afterWords = nullptr;
            if (!before && boxOf(tree.coordsOf(child)).center().x() > box.center().x())
                before = child;
        } else if (!afterWords && !tree.is(child, "Coords") && !tree.is(child, "Baseline")
                   && !tree.is(child, "AlternativeImage")) {
            afterWords = child;
        }
    }
    // The first word with its centre further right wins: with centres at 20, 60 and 100, a new
    // word at 70 goes before the one at 100. If there is none, the word goes behind the last word
    // and ahead of what follows it.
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
    // Passes the word's own box and not the line's new one, so each region above is measured
    // against the word alone.
    growToHold(line, box);
    result.regionIds[size_t(index)] = wordId.toStdString();
    regionElement[size_t(index)] = word;
    ++result.added;
}

// Returns the line outside the document and records nothing but its id attribute: the caller has
// to insert it and enter it for the region. The children are added as the PAGE schema orders them:
// Coords, Baseline, TextEquiv.
xmlNode* NxPagePatch::newTextLine(const NxGtRegion& region, const QString& indent)
{
    const QString inner = indent.isEmpty() || step.isEmpty() ? QString() : indent + step;
    xmlNode* line = element("TextLine");
    NxLibXml::setAttribute(line, "id", freshId("gm_l"));
    appendIndented(line, makeCoords(NxPageLayout::integerOutline(region.polygon, size), inner), indent);
    // Along the lower edge, from its left to its right end.
    const QRect box = boxOf(region.polygon);
    // Written only where the file keeps its outlines in points attributes. A box with left 10,
    // right 49 and bottom 29 gives a baseline from 10,29 to 49,29.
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

// Gives the region at index a text line in place of its present element, as far as the kind of
// that element allows. An image yields only a warning, and a line is one already; neither counts
// as a change.
void NxPagePatch::makeTextLine(const Source& source, const NxGtRegion& region, int index)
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
        // Finds the first child that the new line has to precede, so that it lands ahead of the
        // region's text, style and nested regions.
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
        // Checked before anything is built or detached, so the word stays where it is when there
        // is no parent to take the new line.
        if (!textRegion)
            return;
        line = newTextLine(region, indentBefore(oldLine));
        // Siblings in libxml2 include whitespace and comments, so these are skipped to reach the
        // next element; null means that the old line was the last one.
        xmlNode* next = oldLine->next;
        while (next && next->type != XML_ELEMENT_NODE)
            next = next->next;
        insertAmong(textRegion, line, next);
        // The region lives on under the new line's id, entered below, so the word's old id is
        // noted as removed before the element goes.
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

// Puts the regions, the lines within them and the reading order into the sequence of page.regions.
// It first only collects elements and compares orders; the document is not touched until the two
// orders are known to differ.
void NxPagePatch::applyOrder()
{
    // The regions, and the lines within each, in the page's order.
    xmlNode* pageElement = tree.pageElement();
    std::vector<xmlNode*> regions;
    std::vector<std::pair<xmlNode*, std::vector<xmlNode*>>> lines;
    for (xmlNode* e : regionElement) {
        if (!e || !isAttached(e))
            continue;
        // Climbs from a word or line to the ancestor directly under the page element, as only
        // those are ordered at page level.
        xmlNode* top = e;
        while (top->parent && top->parent != pageElement)
            top = top->parent;
        if (top->parent != pageElement)
            continue;
        // The first appearance counts: words from regions A, B and A again give the order A, B.
        if (std::find(regions.begin(), regions.end(), top) == regions.end())
            regions.push_back(top);
        // A word stands for the line it is in and a line for itself. Elements of other kinds have
        // no line to order and count only for their region.
        xmlNode* line = tree.is(e, "TextLine") ? e : tree.is(e->parent, "TextLine") ? e->parent : nullptr;
        if (!line)
            continue;
        auto found = std::find_if(lines.begin(), lines.end(), [line](const auto& l) { return l.first == line->parent; });
        if (found == lines.end()) {
            lines.push_back({line->parent, {}});
            // push_back may move the vector's storage, which makes old iterators invalid, so found
            // is taken anew.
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
    const std::unordered_set<std::string> inRead(read.begin(), read.end());
    // Both lists name only regions that the file and the page share, read in the file's order and
    // now in the page's. If a file with a, b, c loses b, both are a, c and nothing is reordered;
    // if the page then has c before a, they differ. Adding or deleting regions alone is therefore
    // no change of order.
    std::vector<std::string> now;
    std::set<std::string> listed;
    for (const NxGtRegion& region : page.regions) {
        if (!region.sourceId.empty() && inRead.count(region.sourceId) && listed.insert(region.sourceId).second)
            now.push_back(region.sourceId);
    }
    if (now == read)
        return;

    bool changed = NxPageOrder::reorderChildren(pageElement, regions);
    // The call stands to the left of ||, so that it runs for each parent even when changed is
    // already true.
    for (const auto& [region, inRegion] : lines)
        changed = NxPageOrder::reorderChildren(region, inRegion) || changed;

    std::vector<std::string> ids;
    for (xmlNode* region : regions) {
        QString id = NxLibXml::attribute(region, "id");
        // References name regions by id, so a region without one must be given one first.
        if (id.isEmpty()) {
            id = freshId("gm_r");
            NxLibXml::setAttribute(region, "id", id);
        }
        ids.push_back(id.toStdString());
    }
    // An existing reading order is adapted. A new one is made only for two regions or more, since
    // a single region has nothing to be ordered against.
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
    // However many elements moved, reordering counts as one change.
    if (changed)
        ++result.changed;
}

// Detaches the baselines of the file that match no line of the page any more. A line the user
// moved counts as no match, so its old baseline goes as well.
void NxPagePatch::removeBaselines()
{
    const auto near = [](const NxVector& a, const NxVector& b) {
        // Less than half a pixel on each axis counts as equal, which absorbs the rounding of a
        // page scaled to its image and back: 100 matches 100.3 but not 100.6. The test below
        // accepts the two ends either way round.
        return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
    };
    const auto same = [&near](const NxLine& a, const NxLine& b) {
        return (near(a.getStart(), b.getStart()) && near(a.getEnd(), b.getEnd()))
               || (near(a.getStart(), b.getEnd()) && near(a.getEnd(), b.getStart()));
    };
    // baselines() and baselineElements() run in parallel: entry k of one belongs to entry k of the
    // other.
    const std::vector<NxLine>& read = tree.baselines();
    for (size_t k = 0; k < read.size(); ++k) {
        const bool kept = std::any_of(page.textLines.begin(), page.textLines.end(),
                                      [&](const NxLine& line) { return same(line, read[k]); });
        xmlNode* element = tree.baselineElements()[k];
        // A baseline may already have left the document along with its line; it must not be
        // detached or counted again.
        if (kept || !isAttached(element))
            continue;
        detach(element);
        ++result.removed;
    }
}

void NxPagePatch::writePageAttributes()
{
    if (page.paperType == tree.paperType() && page.formType == tree.formType())
        return;
    // Versions are written year first, then month and day, so comparing them as text orders them
    // by age. A file that names no version is treated as able to hold the attributes.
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
    // Writes one attribute if its value differs from the one read. A value below 0 means that none
    // is set and removes the attribute; otherwise it is updated in place or created. If a name
    // occurs twice, the last one is used.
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
            // The first child of an empty UserDefined brings its own line break and indent, and
            // the closing tag must be indented after it. Later attributes are placed among the
            // existing ones.
            if (!userDefined->children && !inner.isEmpty()) {
                appendIndented(userDefined, attribute, indent);
                closeIndented(userDefined, indent);
            } else {
                insertAmong(userDefined, attribute, nullptr);
            }
        }
        // The upper limit keeps the index inside paperNames, and negative values have returned
        // above; paper type 1 is described as "lined". In all other cases a description is
        // removed, since it could belong to an earlier value.
        if (QByteArray(name) == "paperType" && value <= 2)
            NxLibXml::setAttribute(attribute, "description", paperNames[value]);
        else
            NxLibXml::removeAttribute(attribute, "description");
        NxLibXml::setAttribute(attribute, "type", "xsd:integer");
        NxLibXml::setAttribute(attribute, "value", QString::number(value));
    };
    set("paperType", page.paperType, tree.paperType());
    set("formType", page.formType, tree.formType());
    // Removing the last attribute would leave an empty UserDefined behind, so it is taken out too.
    if (!firstElementChild(userDefined))
        detach(userDefined);
    ++result.changed;
}

} // namespace mrk

#include "loader/NxGtBuilder.h"

#include "loader/NxGtMarkup.h"
#include "loader/NxGtStage.h"
#include "loader/NxLoaderLogging.h"
#include "gttool/NxElementTree.h"
#include "gttool/NxGT.h"
#include "gttool/NxGtFileMap.h"
#include "gttool/NxLineXml.h"
#include "gttool/NxRecordXml.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "gttool/NxXmlPatch.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxCorners.h"
#include "nxcore/NxException.h"

#include <QDebug>

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace mrk {

namespace {

typedef NxGtStage::TreePath TreePath;

// Whether sameRegion(createRegion(word), region) without making the region,
// where that is quick to tell (a word stored as a rectangle): most words of
// a page are saved as they were.
bool unchangedRectangle(const NxFontAttr& word, const NxGtRegion& region)
{
    if (!word.polygon.empty() || !word.cornerCache || region.kind != 1 || region.polygon.size() != 4
        || region.contentType != word.fontType || region.tableFlag != word.tableFlag
        || region.attrType != word.attrType || region.area != word.area || region.text != word.text)
        return false;
    for (int i = 0; i < 4; ++i) {
        const NxVector& corner = (*word.cornerCache)[i];
        if (corner.x != region.polygon[size_t(i)].x || corner.y != region.polygon[size_t(i)].y)
            return false;
    }
    return true;
}

} // namespace

NxGtBuilder::NxGtBuilder(const NxGT& page)
    : page(page)
{
}

bool NxGtBuilder::startFresh(NxGtStage& stage, const std::string& name)
{
    TiXmlDocument frame;
    NxXmlFile::makeFrame(frame, NxXmlFile::pcGtsIdFor(page.filename.empty() ? name : page.filename), "Kestrelworks");
    frame.FirstChildElement()->LinkEndChild(NxGtMarkup::newPageElement(page));
    TiXmlPrinter printer;
    frame.Accept(&printer);
    return stage.open(printer.Str()) == NxGtStage::Ok;
}

bool NxGtBuilder::replaceStaleRegions(NxGtStage& stage)
{
    const NxFontAttr none;
    const NxFontAttr& remembered = page.source ? *page.source : none;
    // Found from the page's own tree: the words are those the page was built from.
    if (stage.adopted() && page.source) {
        stage.matches = true;
        return false;
    }
    const std::vector<NxGtStage::Word> rememberedWords = NxGtStage::wordsOf(remembered);
    stage.matches = NxGtStage::sameWords(stage.words, rememberedWords);
    if (stage.matches)
        return false;
    inPlace = false;

    // The file changed since the page was read (or appeared since): its
    // regions are replaced by those the page was built from.
    const bool replaced = !stage.topLevel.empty();
    for (int element : stage.topLevel)
        stage.patch.remove(element);
    NxFontAttr tree = page.source ? remembered : NxGtMarkup::newRoot(page);
    stage.insertRegion(recordElement(tree));
    stage.settle();
    stage.matches = NxGtStage::sameWords(stage.words, rememberedWords);
    if (!stage.matches)
        qCDebug(lcLoader) << "the remembered regions do not read back alike; their words are written anew";
    return replaced;
}

void NxGtBuilder::copyAhead(const NxGtStage& stage)
{
    const NxFontAttr* tree = &stage.record();
    copied = std::async(std::launch::async | std::launch::deferred, [tree]() { return NxFontAttr(*tree); });
}

void NxGtBuilder::mapAhead(const NxGtStage& stage)
{
    if (!inPlace || !stage.matches || !stage.added.empty())
        return;
    mapped = std::async(std::launch::async | std::launch::deferred, [this, &stage]() {
        return NxGtFileMap::patched(stage.patch.elements(), stage.patch.changes(), &renumbered);
    });
}

void NxGtBuilder::patch(NxGtStage& stage, bool haveFile)
{
    ensureRootRegion(stage);
    reorderWords(stage);
    patchWords(stage);
    setPageAttributes(stage);
    appendNewWords(stage);
    writeLines(stage, haveFile);
    setPageElement(stage);
    NxXmlFile::stampLastChange(stage.patch);
}

void NxGtBuilder::ensureRootRegion(NxGtStage& stage)
{
    if (!stage.elements[TreePath()].empty())
        return;
    inPlace = false;
    NxFontAttr root = NxGtMarkup::newRoot(page);
    stage.insertRegion(recordElement(root));
    stage.settle();
}

void NxGtBuilder::reorderWords(NxGtStage& stage)
{
    stage.wordOf.assign(page.regions.size(), -1);
    if (!stage.matches) {
        inPlace = false;
        return;
    }
    // The regions that keep their word, in the page's order.
    std::vector<bool> taken(stage.words.size(), false);
    std::vector<size_t> kept;
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const int k = page.regions[i].sourceWord;
        if (k < 0 || size_t(k) >= stage.words.size() || taken[size_t(k)])
            continue;
        taken[size_t(k)] = true;
        stage.wordOf[i] = k;
        kept.push_back(i);
    }

    // The longest run of them already in the file's order stays where it is;
    // only the others move (the fewest moves, so that the file changes least).
    std::vector<size_t> tails;            // per length, the position in kept of the run's end
    std::vector<long> before(kept.size(), -1);
    for (size_t p = 0; p < kept.size(); ++p) {
        const int k = stage.wordOf[kept[p]];
        const auto at = std::lower_bound(tails.begin(), tails.end(), k,
                                         [&](size_t q, int value) { return stage.wordOf[kept[q]] < value; });
        if (at != tails.begin())
            before[p] = long(*(at - 1));
        if (at == tails.end())
            tails.push_back(p);
        else
            *at = p;
    }
    if (tails.size() == kept.size())
        return;
    inPlace = false;
    std::vector<bool> stays(kept.size(), false);
    for (long p = tails.empty() ? -1 : long(tails.back()); p >= 0; p = before[size_t(p)])
        stays[size_t(p)] = true;

    auto elementOf = [&](size_t i) { return stage.elements[stage.words[size_t(stage.wordOf[i])].path]; };
    std::vector<size_t> moved;
    std::vector<int> edits;
    int anchor = -1; // the element of the last word that stays, in the page's order
    for (size_t p = 0; p < kept.size(); ++p) {
        const std::vector<int> elements = elementOf(kept[p]);
        if (stays[p]) {
            anchor = elements.front();
            continue;
        }
        if (elements.size() != 1) {
            // Read from several elements: written anew where the page has it.
            stage.wordOf[kept[p]] = -1;
            continue;
        }
        int target = anchor;
        if (target < 0) {
            for (size_t q = p + 1; q < kept.size() && target < 0; ++q) {
                if (stays[q])
                    target = elementOf(kept[q]).front();
            }
        }
        const int e = elements.front();
        edits.push_back(anchor >= 0 ? stage.patch.moveAfter(e, target) : stage.patch.moveBefore(e, target));
        moved.push_back(kept[p]);
    }

    // Where each kept word begins once moved, to find it again in the new bytes.
    std::vector<size_t> starts;
    stage.patch.result(&starts);
    std::vector<size_t> at(page.regions.size(), std::string::npos);
    for (size_t i : kept) {
        if (stage.wordOf[i] >= 0)
            at[i] = stage.patch.resultPosition(stage.patch.elements()[size_t(elementOf(i).front())].start);
    }
    for (size_t m = 0; m < moved.size(); ++m)
        at[moved[m]] = starts[size_t(edits[m])];
    stage.settle();

    const std::vector<int> wordOfElement = stage.wordOfElements();
    for (size_t i = 0; i < page.regions.size(); ++i) {
        if (stage.wordOf[i] < 0)
            continue;
        const int element = stage.elementAt(at[i]);
        stage.wordOf[i] = element < 0 ? -1 : wordOfElement[size_t(element)];
    }
}

void NxGtBuilder::patchWords(NxGtStage& stage)
{
    // Which regions keep their word, which words are gone, what is new.
    std::vector<bool> kept(stage.words.size(), false);
    stage.places.assign(page.regions.size(), NxGtStage::Place());
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const NxGtRegion& region = page.regions[i];
        const int k = stage.wordOf[i];
        if (!stage.matches || k < 0 || size_t(k) >= stage.words.size() || kept[size_t(k)]) {
            stage.added.push_back(&region);
            stage.addedIndex.push_back(i);
            continue;
        }
        kept[size_t(k)] = true;
        const NxGtStage::Word& word = stage.words[size_t(k)];
        const std::vector<int>& elements = stage.elementsOfWord(size_t(k));
        stage.places[i].element = elements.front();
        if (unchangedRectangle(*word.record, region))
            continue;
        const NxGtRegion was = createRegion(*word.record);
        if (NxGtMarkup::sameRegion(was, region))
            continue;
        if (elements.size() == 1) {
            patchWord(stage, elements.front(), was, region);
            rewritten.emplace_back(size_t(k), elements.front());
        } else {
            inPlace = false;
            // Read from several elements: only a rewrite keeps it one word.
            NxFontAttr rewritten = *word.record;
            rewritten.fontType = region.contentType;
            NxGtMarkup::applyRegion(rewritten, region);
            stage.places[i].element = -1;
            stage.places[i].edit = stage.patch.replace(elements.front(), {recordElement(rewritten)});
        }
    }
    for (size_t k = 0; k < stage.words.size(); ++k) {
        const std::vector<int>& elements = stage.elementsOfWord(k);
        if (!kept[k] && !elements.empty()) {
            stage.patch.remove(elements.front());
            removed.push_back(k);
            inPlace = inPlace && elements.size() == 1;
        }
    }
}

void NxGtBuilder::patchWord(NxGtStage& stage, int e, const NxGtRegion& was, const NxGtRegion& now)
{
    NxXmlPatch& patch = stage.patch;
    if (!NxGtMarkup::samePoints(was.polygon, now.polygon) || was.kind != now.kind) {
        NxXmlPatch::Markup outline;
        if (NxGtMarkup::storedAsRectangle(now)) {
            const std::vector<NxVector> corners = NxCorners(NxGtMarkup::boxOf(now.polygon)).toVector();
            outline.push_back(NxGtMarkup::pointList("minAreaRect", corners));
            if (stage.firstChildNamed(e, "BBRect") >= 0) {
                const NxRect bounds = NxGtMarkup::boundsOf(corners);
                outline.push_back(NxGtMarkup::pointList("BBRect", {bounds.upperLeft, bounds.lowerRight}));
            }
        } else {
            const NxRect bounds = NxGtMarkup::boundsOf(now.polygon);
            outline.push_back(NxGtMarkup::pointList("BBRect", {bounds.upperLeft, bounds.lowerRight}));
            outline.push_back(NxGtMarkup::pointList("Polygon", now.polygon));
        }
        // The new outline takes the place of the old one, so repeated moves
        // leave the word's layout as it was.
        std::vector<int> old;
        for (int c : patch.elements()[size_t(e)].children) {
            const std::string name = localName(patch.elements()[size_t(c)].name);
            if (name == "Polygon" || name == "minAreaRect" || name == "BBRect")
                old.push_back(c);
        }
        if (!old.empty()) {
            patch.replace(old.front(), outline);
            for (size_t i = 1; i < old.size(); ++i)
                patch.remove(old[i]);
        } else if (NxGtMarkup::storedAsRectangle(now)) {
            patch.prepend(e, outline);
        } else if (const int nested = stage.firstChildNamed(e, NxGtStage::regionTag); nested >= 0) {
            // Before nested regions, so that the outline is read into this word.
            patch.insertBefore(nested, outline);
        } else {
            patch.append(e, outline);
        }
    }
    if (was.contentType != now.contentType) {
        if (now.contentType == -1)
            patch.removeAttribute(e, "fontType");
        else
            patch.setAttribute(e, "fontType", NxXmlValue::toText(now.contentType));
    }
    if (was.text != now.text) {
        if (now.text.empty())
            patch.removeAttribute(e, "text");
        else
            patch.setAttribute(e, "text", now.text);
    }
    if (was.tableFlag != now.tableFlag) {
        if (now.tableFlag == -1)
            patch.removeAttribute(e, "tableFlag");
        else
            patch.setAttribute(e, "tableFlag", NxXmlValue::toText(now.tableFlag));
    }
}

void NxGtBuilder::setPageAttributes(NxGtStage& stage)
{
    // Page attributes live on the root region; the last element read into it wins.
    const std::vector<int>& roots = stage.elements[TreePath()];
    const int last = roots.back();
    const std::pair<const char*, int> values[] = {{"paperType", page.paperType}, {"formType", page.formType}};
    const int stored[] = {stage.record().paperType, stage.record().formType};
    for (size_t i = 0; i < 2; ++i) {
        if (values[i].second == stored[i])
            continue;
        inPlace = false;
        if (values[i].second == -1) {
            for (int e : roots)
                stage.patch.removeAttribute(e, values[i].first);
        } else {
            stage.patch.setAttribute(last, values[i].first, NxXmlValue::toText(values[i].second));
        }
    }
}

void NxGtBuilder::appendNewWords(NxGtStage& stage)
{
    if (stage.added.empty())
        return;
    inPlace = false;
    const std::vector<int>& roots = stage.elements[TreePath()];
    // Each run of new regions goes where the page has it: right behind the
    // word of the region before it, or before the word of the one after it,
    // so that a region deleted, saved and brought back by an undo is read
    // back in its place rather than at the end.
    bool rootSet = false;
    for (size_t first = 0; first < stage.added.size();) {
        size_t last = first;
        while (last + 1 < stage.added.size() && stage.addedIndex[last + 1] == stage.addedIndex[last] + 1)
            ++last;
        int before = -1;
        for (size_t j = stage.addedIndex[first]; j-- > 0 && before < 0;)
            before = stage.places[j].element;
        int after = -1;
        for (size_t j = stage.addedIndex[last] + 1; before < 0 && after < 0 && j < stage.places.size(); ++j)
            after = stage.places[j].element;

        NxXmlPatch::Markup words;
        for (size_t k = first; k <= last; ++k) {
            NxFontAttr word = NxGtMarkup::newWord(*stage.added[k]);
            words.push_back(recordElement(word));
        }
        int edit;
        if (before >= 0) {
            edit = stage.patch.insertAfter(before, words);
        } else if (after >= 0) {
            edit = stage.patch.insertBefore(after, words);
        } else {
            // A root without a content type would take the first new word into itself.
            if (stage.record().fontType == -1 && !rootSet) {
                stage.patch.setAttribute(roots.back(), "fontType", "0");
                rootSet = true;
            }
            // After every element read into the root, so the words become its
            // last children, in the page's order.
            edit = stage.topLevel.size() > 1 ? stage.patch.insertAfter(stage.topLevel.back(), words)
                                             : stage.patch.append(roots.front(), words);
        }
        for (size_t k = first; k <= last; ++k) {
            NxGtStage::Place& place = stage.places[stage.addedIndex[k]];
            place.edit = edit;
            place.index = int(k - first);
        }
        first = last + 1;
    }
}

void NxGtBuilder::writeLines(NxGtStage& stage, bool haveFile)
{
    if (NxGtMarkup::sameLines(stage.lines, page.textLines) && haveFile)
        return;
    inPlace = false;
    NxXmlPatch::Markup lines;
    for (const NxLine& line : page.textLines)
        lines.push_back(NxGtMarkup::lineElement(line));

    const std::vector<int> records = stage.childrenNamed(stage.pageElement, NxGtStage::lineTag);
    if (records.empty()) {
        if (lines.empty())
            return;
        NxLineXml empty;
        TiXmlElement record = recordElement(empty);
        for (const TiXmlElement& line : lines)
            record.InsertEndChild(line);
        stage.patch.append(stage.pageElement, {record});
        return;
    }
    // Read back in file order, so the page's order is kept. The first record
    // takes them; the lines of any other are dropped.
    for (size_t r = 0; r < records.size(); ++r) {
        std::vector<int> old;
        stage.collectNamed(records[r], "textlines", old);
        const int e = records[r];
        const NxXmlPatch::Element& element = stage.patch.elements()[size_t(e)];
        bool onlyLines = r == 0 && old.size() == element.children.size();
        // Nothing but the lines and white space between them: written anew.
        size_t at = element.startTagEnd;
        for (size_t i = 0; onlyLines && i <= element.children.size(); ++i) {
            const size_t until = i < element.children.size()
                                     ? stage.patch.elements()[size_t(element.children[i])].start
                                     : element.endTagStart;
            for (size_t p = at; onlyLines && p < until; ++p)
                onlyLines = std::isspace(static_cast<unsigned char>(stage.patch.source()[p])) != 0;
            if (i < element.children.size())
                at = stage.patch.elements()[size_t(element.children[i])].end;
        }
        if (onlyLines) {
            stage.patch.replaceContent(e, lines);
            continue;
        }
        for (int line : old)
            stage.patch.remove(line);
        if (r == 0 && !lines.empty())
            stage.patch.append(e, lines);
    }
}

void NxGtBuilder::setPageElement(NxGtStage& stage)
{
    const int e = stage.pageElement;
    if (!page.filename.empty()) {
        std::string stored;
        if (!stage.attribute(e, "imageFilename", &stored) || !NxGtMarkup::namesImage(stored, page.filename)) {
            stage.patch.setAttribute(e, "imageFilename", page.filename);
            inPlace = false;
        }
    }
    if (page.imageWidth > 0 && page.imageHeight > 0) {
        int width = 0;
        int height = 0;
        stage.intAttribute(e, "imageWidth", &width);
        stage.intAttribute(e, "imageHeight", &height);
        if (width != page.imageWidth || height != page.imageHeight) {
            inPlace = false;
            stage.patch.setAttribute(e, "imageWidth", NxXmlValue::toText(page.imageWidth));
            stage.patch.setAttribute(e, "imageHeight", NxXmlValue::toText(page.imageHeight));
        }
    }
}

bool NxGtBuilder::readBack(NxGtStage& stage, const std::string& bytes)
{
    if (inPlace && readBackInPlace(stage, bytes))
        return true;
    // It reads the stage, which goes below.
    if (mapped.valid())
        mapped.wait();
    std::vector<size_t> starts;
    if (stage.patch.result(&starts) != bytes)
        return false;
    // Where each region's word element begins in the result.
    std::vector<std::pair<size_t, int>> at(page.regions.size(), {std::string::npos, 0});
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const NxGtStage::Place& place = stage.places[i];
        if (place.element >= 0)
            at[i] = {stage.patch.resultPosition(stage.patch.elements()[size_t(place.element)].start), 0};
        else if (place.edit >= 0)
            at[i] = {starts[size_t(place.edit)], place.index};
    }

    // The target is done with: a large page is read a second time without
    // the first reading still in memory.
    const std::string name = stage.name;
    stage.release();

    NxGtStage written;
    written.name = name;
    written.readsAsPage = true;
    if (written.open(bytes) != NxGtStage::Ok) {
        error = "the changed file does not read back";
        return false;
    }
    // Read from the parsed document itself and handed over as it is: a page
    // of ten thousand words is costly to copy.
    if (!written.rootIsPage) {
        NxBaseXMLParser<NxFontAttr> reader(".", name);
        source = std::make_shared<const NxFontAttr>(written.tree.empty() ? reader.readFirst(written.doc, "Page")
                                                                         : reader.readFirst(written.tree, "Page"));
    }

    const std::vector<NxXmlPatch::Element>& elements = written.patch.elements();
    const std::vector<int> wordOfElement = written.wordOfElements();

    sourceWords.assign(page.regions.size(), -1);
    for (size_t i = 0; i < page.regions.size(); ++i) {
        int n = written.elementAt(at[i].first);
        if (n < 0)
            continue;
        if (at[i].second > 0) {
            // The index-th of the elements one change wrote side by side.
            const int parent = elements[size_t(n)].parent;
            if (parent < 0)
                continue;
            const std::vector<int>& siblings = elements[size_t(parent)].children;
            const auto first = std::find(siblings.begin(), siblings.end(), n);
            const long index = (first - siblings.begin()) + at[i].second;
            if (index >= long(siblings.size()))
                continue;
            n = siblings[size_t(index)];
        }
        sourceWords[i] = wordOfElement[size_t(n)];
    }
    map = NxGtFileMap::of(written.patch.elements());
    if (map)
        map->lines = written.lines;
    // Last: the words of written point into it.
    if (written.rootIsPage)
        source = std::make_shared<const NxFontAttr>(std::move(written.root));
    if (map)
        map->source = source;
    return true;
}

bool NxGtBuilder::readBackInPlace(NxGtStage& stage, const std::string& bytes)
{
    if (!stage.matches || !stage.rootIsPage || stage.added.size() > 0)
        return false;
    std::shared_ptr<NxGtFileMap> next = mapped.valid()
                                            ? mapped.get()
                                            : NxGtFileMap::patched(stage.patch.elements(), stage.patch.changes(), &renumbered);
    if (!next)
        return false;

    NxFontAttr tree = copied.valid() ? copied.get() : stage.record();
    const std::vector<NxGtStage::Word> words = NxGtStage::wordsOf(tree);
    if (words.size() != stage.words.size())
        return false;
    auto recordAt = [&tree](const TreePath& path) {
        NxFontAttr* r = &tree;
        for (int i : path)
            r = &r->children[size_t(i)];
        return r;
    };
    for (const auto& [k, element] : rewritten) {
        const int now = renumbered[size_t(element)];
        if (now < 0 || !next->placed(size_t(now), bytes))
            return false;
        const NxGtFileMap::Element& e = next->elements[size_t(now)];
        if (!readWord(bytes, stage.name, *next, e.start, e.end, *recordAt(words[k].path))) {
            return false;
        }
    }
    // From the last: taking a word out moves only the words after it.
    for (auto k = removed.rbegin(); k != removed.rend(); ++k) {
        const TreePath& path = words[*k].path;
        NxFontAttr* parent = recordAt(TreePath(path.begin(), path.end() - 1));
        parent->children.erase(parent->children.begin() + path.back());
    }

    std::vector<int> after(words.size(), -1);
    for (size_t k = 0, gone = 0, n = 0; k < words.size(); ++k) {
        if (gone < removed.size() && removed[gone] == k)
            ++gone;
        else
            after[k] = int(n++);
    }
    sourceWords.assign(page.regions.size(), -1);
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const int k = stage.wordOf[i];
        if (stage.places[i].element >= 0 && k >= 0 && size_t(k) < after.size())
            sourceWords[i] = after[size_t(k)];
    }
    source = std::make_shared<const NxFontAttr>(std::move(tree));
    next->source = source;
    next->lines = stage.lines;
    map = std::move(next);
    return true;
}

bool NxGtBuilder::readWord(const std::string& bytes, const std::string& name, const NxGtFileMap& map, size_t begin, size_t end,
                           NxFontAttr& word) const
{
    // The declaration, the document type and the root's start tag with its
    // namespaces come first as in the file, then the word in a line of a page.
    const NxGtFileMap::Element& top = map.elements.front();
    int pageNumber = -1;
    for (size_t n = 1; n < map.elements.size() && pageNumber < 0; ++n) {
        if (map.elements[n].parent == 0 && localName(std::string_view(map.names[map.elements[n].name])) == "Page")
            pageNumber = int(n);
    }
    if (pageNumber < 0 || begin >= end || end > bytes.size())
        return false;
    const std::string& rootName = map.names[top.name];
    const std::string& pageName = map.names[map.elements[size_t(pageNumber)].name];
    std::string wordName;
    for (size_t i = begin + 1; i < end && !std::isspace(static_cast<unsigned char>(bytes[i])) && bytes[i] != '>'
                               && bytes[i] != '/';
         ++i)
        wordName += bytes[i];
    std::string text = bytes.substr(0, top.startTagEnd);
    text += "<" + pageName + "><" + wordName + " attrType=\"2\" fontType=\"1\">";
    text.append(bytes, begin, end - begin);
    text += "</" + wordName + "></" + pageName + "></" + rootName + ">";

    try {
        NxElementTree parsed;
        TiXmlDocument doc;
        if (!NxXmlFile::parseForReading(text, name, parsed, doc)) {
            return false;
        }
        NxBaseXMLParser<NxFontAttr> reader(".", name.empty() ? std::string("ground truth") : name);
        NxFontAttr line = parsed.empty() ? reader.readFirst(doc, "Page") : reader.readFirst(parsed, "Page");
        if (line.children.size() != 1) {
            return false;
        }
        word = std::move(line.children.front());
    } catch (const NxException& e) {
        qCDebug(lcLoader).noquote() << e.what();
        return false;
    }
    return true;
}

} // namespace mrk

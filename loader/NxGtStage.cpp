#include "loader/NxGtStage.h"

#include "loader/NxGtMarkup.h"
#include "loader/NxLoaderLogging.h"
#include "gttool/NxGT.h"
#include "gttool/NxGtFileMap.h"
#include "gttool/NxLineXml.h"
#include "gttool/NxRecordXml.h"
#include "gttool/NxSaveReport.h"
#include "gttool/NxXmlFile.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxException.h"

#include <QDebug>

#include <algorithm>
#include <cstdio>
#include <future>

namespace mrk {

const char NxGtStage::regionTag[] = "AttrRegion";
const char NxGtStage::lineTag[] = "nxTextLines";

namespace {

typedef NxGtStage::TreePath TreePath;
typedef NxGtStage::Word Word;

void collectWords(const NxFontAttr& region, TreePath& path, std::vector<Word>& words)
{
    for (size_t i = 0; i < region.children.size(); ++i) {
        path.push_back(int(i));
        const NxFontAttr& child = region.children[i];
        if (child.attrType == 1)
            words.push_back(Word{path, &child});
        else
            collectWords(child, path, words);
        path.pop_back();
    }
}

} // namespace

bool NxGtStage::adopt(std::string& text, const NxGtFileMap& map)
{
    if (!map.source || map.elements.empty())
        return false;
    tree.clear();
    doc.Clear();
    docElements.clear();
    docNumbers.clear();
    root = NxFontAttr();
    rootIsPage = false;
    pageElement = -1;
    elements.clear();
    topLevel.clear();
    words.clear();
    lines.clear();
    // The list the patch works on, and the check that every tag is where
    // the map has it, beside the pairing of records and elements.
    std::future<std::vector<NxXmlPatch::Element>> expanded
        = std::async(std::launch::async | std::launch::deferred, [&text, &map]() { return map.expand(text); });
    std::future<bool> same = std::async(std::launch::async | std::launch::deferred, [&text, &map]() {
        return bytesDigest(QByteArray::fromRawData(text.data(), qsizetype(text.size()))) == map.digest;
    });

    const std::vector<NxGtFileMap::Element>& mapped = map.elements;
    // Told by the number of the name: a page has few names and many elements.
    std::vector<bool> regionName(map.names.size());
    for (size_t k = 0; k < map.names.size(); ++k)
        regionName[k] = localName(std::string_view(map.names[k])) == regionTag;
    int page = -1;
    int pages = 0;
    std::vector<int> regions;
    for (size_t n = 1; n < mapped.size(); ++n) {
        if (regionName[mapped[n].name])
            regions.push_back(int(n));
        else if (mapped[n].parent == 0 && localName(std::string_view(map.names[mapped[n].name])) == "Page" && pages++ == 0)
            page = int(n);
    }
    if (pages != 1 || regions.empty())
        return false;
    // Its attributes are read as written (see attribute()).
    const NxGtFileMap::Element& pageTag = mapped[size_t(page)];
    if (pageTag.startTagEnd > text.size() || text.find('&', pageTag.start) < pageTag.startTagEnd)
        return false;

    // Each record read from one element, its sub-regions from the region
    // elements right inside it: with a content type on every record none
    // takes the next element into itself, and the walk is plain nesting.
    // Then the records in depth-first order are the region elements in
    // document order, and the paths come in the order the map keeps them.
    struct Level
    {
        const NxFontAttr* record;
        size_t number; // in depth-first order
        size_t child;  // the next child to visit
    };
    std::vector<Level> stack;
    TreePath path;
    size_t records = 0;
    auto visit = [&](const NxFontAttr* record, long parent) {
        if (records >= regions.size() || record->isEmpty())
            return false;
        const int element = regions[records];
        const int parentElement = parent < 0 ? page : regions[size_t(parent)];
        if (mapped[size_t(element)].parent != parentElement)
            return false;
        elements.emplace_hint(elements.end(), path, std::vector<int>{element});
        stack.push_back(Level{record, records++, 0});
        return true;
    };
    bool plain = visit(map.source.get(), -1);
    while (plain && !stack.empty()) {
        Level& top = stack.back();
        if (top.child == top.record->children.size()) {
            stack.pop_back();
            if (!path.empty())
                path.pop_back();
            continue;
        }
        const NxFontAttr* record = &top.record->children[top.child];
        path.push_back(int(top.child++));
        plain = visit(record, long(top.number));
    }
    std::vector<NxXmlPatch::Element> list = expanded.get();
    if (!plain || records != regions.size() || list.empty() || !same.get()) {
        elements.clear();
        return false;
    }
    patch.adopt(std::move(text), std::move(list));
    pageElement = page;
    topLevel = {regions.front()};
    kept = map.source;
    rootIsPage = true;
    words = wordsOf(*kept);
    lines = map.lines;
    wordElements.clear();
    return true;
}

NxGtStage::Result NxGtStage::open(const std::string& text)
{
    kept.reset();
    wordElements.clear();
    tree.clear();
    doc.Clear();
    docElements.clear();
    docNumbers.clear();
    pageElement = -1;
    root = NxFontAttr();
    rootIsPage = false;
    elements.clear();
    topLevel.clear();
    words.clear();
    lines.clear();
    try {
        // The reader's pass and the one that locates the elements take the
        // same bytes each on their own: side by side, a large page waits
        // only for the longer of the two. Without a thread to spare, the
        // second runs when it is asked for.
        std::future<bool> located = std::async(std::launch::async | std::launch::deferred,
                                               [this, &text]() { return patch.scan(text); });
        const bool parsed = NxXmlFile::parseForReading(text, name, tree, doc);
        const bool scanned = located.get();
        if (!parsed)
            return Unreadable;
        if (tree.empty() && !doc.FirstChildElement())
            return Unreadable;
        if (!hasPage())
            return Unreadable;
        if (!scanned)
            return NotWellFormed;
        if (tree.empty()) {
            if (!patch.match(doc, docNumbers))
                return NotWellFormed;
            docElements.assign(patch.elements().size(), nullptr);
            for (const auto& entry : docNumbers)
                docElements[size_t(entry.second)] = const_cast<TiXmlElement*>(entry.first);
        } else if (!matchesTree()) {
            return NotWellFormed;
        }
        pageElement = firstChildNamed(0, "Page");
        if (pageElement < 0)
            return Unreadable;

        // The context of an element's children is the path of the record it
        // went into, held as the key of elements: the points of a page's
        // words, most of its elements, go without a path of their own.
        auto visit = [this](int element, NxXmlData* target, NxXmlData* receiver, const TreePath* path) {
            if (localName(std::string_view(patch.elements()[size_t(element)].name)) != regionTag)
                return path;
            TreePath own = *path;
            // A region with content takes the element as a new child; an
            // empty one takes it into itself.
            if (receiver != target)
                own.push_back(int(static_cast<NxFontAttr*>(target)->children.size()) - 1);
            const auto record = elements.try_emplace(std::move(own)).first;
            record->second.push_back(element);
            if (patch.elements()[size_t(element)].parent == pageElement)
                topLevel.push_back(element);
            return &record->first;
        };
        const TreePath top;
        NxLineXml lineRecord;
        if (tree.empty()) {
            TiXmlElement* page = docElements[size_t(pageElement)];
            auto visitDoc = [this, &visit](TiXmlElement* element, NxXmlData* target, NxXmlData* receiver,
                                           const TreePath* path) {
                return visit(docNumbers.at(element), target, receiver, path);
            };
            walkElements(page->FirstChildElement(), &root, false, 1, &top, name, visitDoc);
            auto nothing = [](TiXmlElement*, NxXmlData*, NxXmlData*, int) { return 0; };
            walkElements(page->FirstChildElement(), &lineRecord, false, 1, 0, name, nothing);
        } else {
            const NxTreeElement first{&tree, tree.elements[size_t(pageElement)].firstChild};
            // A load reads the only page of a file into one record that
            // starts with the Page element's attributes: the same walk
            // then makes root that record.
            if (readsAsPage && tree.elements[size_t(pageElement)].nextSibling < 0) {
                std::string value;
                int number = 0;
                if (attribute(pageElement, "imageFilename", &value))
                    root.setFilename(value);
                if (attribute(pageElement, "imageWidth", &value) && NxXmlValue::read(value, number))
                    root.setImageWidth(number);
                if (attribute(pageElement, "imageHeight", &value) && NxXmlValue::read(value, number))
                    root.setImageHeight(number);
                root.resetIterator();
                rootIsPage = true;
            }
            auto visitTree = [&visit](NxTreeElement element, NxXmlData* target, NxXmlData* receiver,
                                      const TreePath* path) { return visit(element.index, target, receiver, path); };
            walkElements(first, &root, false, 1, &top, name, visitTree);
            auto nothing = [](NxTreeElement, NxXmlData*, NxXmlData*, int) { return 0; };
            walkElements(first, &lineRecord, false, 1, 0, name, nothing);
        }
        words = wordsOf(root);
        lines = lineRecord.lines;
    } catch (const NxException& e) {
        qCDebug(lcLoader).noquote() << e.what();
        return Unreadable;
    }
    return Ok;
}

bool NxGtStage::hasPage() const
{
    if (tree.empty()) {
        for (const TiXmlElement* e = doc.FirstChildElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (localName(e->ValueStr()) == "Page")
                return true;
        }
        return false;
    }
    for (int e = tree.elements[0].firstChild; e >= 0; e = tree.elements[size_t(e)].nextSibling) {
        if (localName(tree.name(e)) == "Page")
            return true;
    }
    return false;
}

bool NxGtStage::matchesTree() const
{
    const std::vector<NxXmlPatch::Element>& located = patch.elements();
    if (located.size() != tree.elements.size())
        return false;
    for (size_t n = 0; n < located.size(); ++n) {
        if (tree.name(int(n)) != located[n].name)
            return false;
    }
    return true;
}

void NxGtStage::release()
{
    tree = NxElementTree();
    doc.Clear();
    std::vector<TiXmlElement*>().swap(docElements);
    std::unordered_map<const TiXmlElement*, int>().swap(docNumbers);
    patch = NxXmlPatch();
    pageElement = -1;
    root = NxFontAttr();
    kept.reset();
    std::vector<const std::vector<int>*>().swap(wordElements);
    rootIsPage = false;
    elements.clear();
    std::vector<int>().swap(topLevel);
    std::vector<Word>().swap(words);
    std::vector<NxLine>().swap(lines);
    std::vector<int>().swap(wordOf);
    std::vector<Place>().swap(places);
    std::vector<const NxGtRegion*>().swap(added);
    std::vector<size_t>().swap(addedIndex);
}

void NxGtStage::settle()
{
    if (!patch.changed())
        return;
    if (open(patch.result()) != Ok)
        throw NxException("The ground truth could not be put together: the changed file does not read back.",
                          __LINE__, __FILE__);
}

int NxGtStage::insertRegion(const TiXmlElement& region)
{
    const int lines = firstChildNamed(pageElement, lineTag);
    if (lines >= 0)
        return patch.insertBefore(lines, {region});
    return patch.append(pageElement, {region});
}

bool NxGtStage::attribute(int e, const std::string& attributeName, std::string* value) const
{
    // Only the Page element's attributes are asked for, and adopt() took
    // none with a reference in its values.
    if (kept)
        return patch.attribute(e, attributeName, *value);
    if (tree.empty()) {
        const std::string* found = docElements[size_t(e)]->Attribute(attributeName);
        if (found)
            *value = *found;
        return found != nullptr;
    }
    const NxElementTree::Attribute* a = tree.attributesOf(e);
    for (int i = 0, n = tree.attributeCount(e); i < n; ++i) {
        if (tree.text(a[i].name) == attributeName) {
            *value = std::string(tree.text(a[i].value));
            return true;
        }
    }
    return false;
}

void NxGtStage::intAttribute(int e, const std::string& attributeName, int* value) const
{
    std::string text;
    int read = 0;
    if (attribute(e, attributeName, &text) && std::sscanf(text.c_str(), "%d", &read) == 1)
        *value = read;
}

const std::vector<int>& NxGtStage::elementsOfWord(size_t k)
{
    static const std::vector<int> none;
    if (wordElements.size() != words.size()) {
        // Words and paths both come depth first, in the same order.
        wordElements.assign(words.size(), &none);
        auto at = elements.begin();
        for (size_t w = 0; w < words.size(); ++w) {
            while (at != elements.end() && at->first < words[w].path)
                ++at;
            if (at != elements.end() && at->first == words[w].path)
                wordElements[w] = &at->second;
        }
    }
    return *wordElements[k];
}

std::vector<int> NxGtStage::wordOfElements() const
{
    std::vector<int> wordOf(patch.elements().size(), -1);
    for (size_t k = 0; k < words.size(); ++k) {
        const auto found = elements.find(words[k].path);
        if (found == elements.end())
            continue;
        for (int e : found->second)
            wordOf[size_t(e)] = int(k);
    }
    return wordOf;
}

int NxGtStage::elementAt(size_t start) const
{
    // Elements begin in document order, each after the one before.
    const std::vector<NxXmlPatch::Element>& located = patch.elements();
    const auto at = std::lower_bound(located.begin(), located.end(), start,
                                     [](const NxXmlPatch::Element& e, size_t value) { return e.start < value; });
    return at != located.end() && at->start == start ? int(at - located.begin()) : -1;
}

std::vector<NxGtStage::Word> NxGtStage::wordsOf(const NxFontAttr& root)
{
    std::vector<Word> words;
    TreePath path;
    collectWords(root, path, words);
    return words;
}

bool NxGtStage::sameWords(const std::vector<Word>& a, const std::vector<Word>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (!NxGtMarkup::sameRegion(createRegion(*a[k].record), createRegion(*b[k].record)))
            return false;
    }
    return true;
}

int NxGtStage::firstChildNamed(int parent, const std::string& wanted) const
{
    for (int c : patch.elements()[size_t(parent)].children) {
        if (localName(patch.elements()[size_t(c)].name) == wanted)
            return c;
    }
    return -1;
}

std::vector<int> NxGtStage::childrenNamed(int parent, const std::string& wanted) const
{
    std::vector<int> found;
    for (int c : patch.elements()[size_t(parent)].children) {
        if (localName(patch.elements()[size_t(c)].name) == wanted)
            found.push_back(c);
    }
    return found;
}

void NxGtStage::collectNamed(int parent, const std::string& wanted, std::vector<int>& found) const
{
    for (int c : patch.elements()[size_t(parent)].children) {
        if (localName(patch.elements()[size_t(c)].name) == wanted)
            found.push_back(c);
        else
            collectNamed(c, wanted, found);
    }
}

} // namespace mrk

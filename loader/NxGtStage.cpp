#include "loader/NxGtStage.h"

#include "loader/NxGtMarkup.h"
#include "loader/NxLoaderLogging.h"
#include "gttool/NxGT.h"
#include "gttool/NxGtFileMap.h"
#include "gttool/NxLineXml.h"
#include "gttool/NxRecordXml.h"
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

bool NxGtStage::adopt(const std::string& text, const NxGtFileMap& map)
{
    if (!map.source)
        return false;
    std::vector<NxXmlPatch::Element> list = map.expand(text);
    if (list.empty())
        return false;
    tree.clear();
    doc.Clear();
    docElements.clear();
    docNumbers.clear();
    root = NxFontAttr();
    rootIsPage = false;
    elements.clear();
    topLevel.clear();
    words.clear();
    lines.clear();
    patch.adopt(text, std::move(list));
    const std::vector<int> pages = childrenNamed(0, "Page");
    if (pages.size() != 1)
        return false;
    pageElement = pages.front();
    // Its attributes are read as written (see attribute()).
    const NxXmlPatch::Element& page = patch.elements()[size_t(pageElement)];
    if (text.find('&', page.start) < page.startTagEnd)
        return false;
    topLevel = childrenNamed(pageElement, regionTag);
    if (topLevel.size() != 1)
        return false;

    // Each record read from one element, its sub-regions from the region
    // elements right inside it: with a content type on every record none
    // takes the next element into itself, and the walk is plain nesting.
    const std::vector<NxXmlPatch::Element>& located = patch.elements();
    size_t regions = 0;
    for (const NxXmlPatch::Element& e : located)
        regions += localName(std::string_view(e.name)) == regionTag ? 1 : 0;
    // Depth first, the paths come in the order the map keeps them.
    size_t records = 0;
    TreePath path;
    struct Level
    {
        const NxFontAttr* record;
        int element;
        size_t next; // the next of the element's children to look at
        size_t child; // the next of the record's children to pair
    };
    std::vector<Level> stack{{map.source.get(), topLevel.front(), 0, 0}};
    bool plain = true;
    auto enter = [&](const NxFontAttr* record, int element) {
        if (record->isEmpty())
            plain = false;
        ++records;
        elements.emplace_hint(elements.end(), path, std::vector<int>{element});
    };
    enter(stack.back().record, stack.back().element);
    while (plain && !stack.empty()) {
        Level& top = stack.back();
        const std::vector<int>& inside = located[size_t(top.element)].children;
        while (top.next < inside.size() && localName(std::string_view(located[size_t(inside[top.next])].name)) != regionTag)
            ++top.next;
        if (top.next == inside.size()) {
            plain = top.child == top.record->children.size();
            stack.pop_back();
            if (!path.empty())
                path.pop_back();
            continue;
        }
        if (top.child == top.record->children.size()) {
            plain = false;
            break;
        }
        const NxFontAttr* record = &top.record->children[top.child];
        const int element = inside[top.next];
        path.push_back(int(top.child));
        ++top.next;
        ++top.child;
        enter(record, element);
        stack.push_back(Level{record, element, 0, 0});
    }
    if (!plain || records != regions) {
        elements.clear();
        return false;
    }
    kept = map.source;
    rootIsPage = true;
    words = wordsOf(*kept);
    lines = map.lines;
    return true;
}

NxGtStage::Result NxGtStage::open(const std::string& text)
{
    kept.reset();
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

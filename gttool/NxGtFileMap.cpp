#include "gttool/NxGtFileMap.h"

#include "gttool/NxRecordXml.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace mrk {

namespace {

// The number of name in map's names, added when it is new.
uint32_t nameNumber(NxGtFileMap& map, std::unordered_map<std::string_view, uint32_t>& numbers, std::string_view name)
{
    // A file has few names: most often one of those of the last elements.
    for (size_t n = map.elements.size(), seen = 0; n-- > 0 && seen < 4; ++seen) {
        const uint32_t number = map.elements[n].name;
        if (map.names[number] == name)
            return number;
    }
    const auto found = numbers.find(name);
    if (found != numbers.end())
        return found->second;
    const uint32_t n = uint32_t(map.names.size());
    map.names.emplace_back(name);
    numbers.emplace(name, n);
    return n;
}

bool fits(size_t position)
{
    return position <= std::numeric_limits<uint32_t>::max();
}

// The points of an outline, most of a page's elements: a save keeps or
// replaces an outline whole and never looks at its points one by one.
bool outlinePoint(std::string_view name, std::string_view parent, bool hasChildren)
{
    if (hasChildren || localName(name) != "Point")
        return false;
    const std::string_view outline = localName(parent);
    return outline == "minAreaRect" || outline == "BBRect" || outline == "Polygon";
}

} // namespace

std::shared_ptr<NxGtFileMap> NxGtFileMap::of(const std::vector<NxXmlElementScan::Element>& scanned)
{
    auto map = std::make_shared<NxGtFileMap>();
    map->elements.reserve(scanned.size());
    // Views of the scan's names, which outlive the numbering.
    std::unordered_map<std::string_view, uint32_t> numbers;
    std::vector<int32_t> now(scanned.size(), -1);
    for (size_t n = 0; n < scanned.size(); ++n) {
        const NxXmlElementScan::Element& s = scanned[n];
        if (!fits(s.end) || (s.parent >= 0 && size_t(s.parent) >= n))
            return nullptr;
        if (s.parent >= 0 && outlinePoint(s.name, scanned[size_t(s.parent)].name, !s.children.empty()))
            continue;
        Element e;
        e.start = uint32_t(s.start);
        e.startTagEnd = uint32_t(s.startTagEnd);
        e.endTagStart = uint32_t(s.endTagStart);
        e.end = uint32_t(s.end);
        e.parent = s.parent < 0 ? -1 : now[size_t(s.parent)];
        e.name = nameNumber(*map, numbers, s.name);
        now[n] = int32_t(map->elements.size());
        map->elements.push_back(e);
    }
    return map;
}

std::shared_ptr<NxGtFileMap> NxGtFileMap::of(const NxElementTree& tree)
{
    if (!tree.placesAreStored || tree.places.size() != tree.elements.size())
        return nullptr;
    auto map = std::make_shared<NxGtFileMap>();
    map->elements.reserve(tree.elements.size());
    std::unordered_map<std::string_view, uint32_t> numbers;
    std::vector<int32_t> parent(tree.elements.size(), -1);
    for (size_t n = 0; n < tree.elements.size(); ++n) {
        for (int c = tree.elements[n].firstChild; c >= 0; c = tree.elements[size_t(c)].nextSibling)
            parent[size_t(c)] = int32_t(n);
    }
    std::vector<int32_t> now(tree.elements.size(), -1);
    for (size_t n = 0; n < tree.elements.size(); ++n) {
        const int32_t up = parent[n];
        if (up >= 0 && outlinePoint(tree.name(int(n)), tree.name(up), tree.elements[n].firstChild >= 0))
            continue;
        const NxElementTree::Place& p = tree.places[n];
        Element e;
        e.start = p.start;
        e.startTagEnd = p.startTagEnd;
        e.endTagStart = p.endTagStart;
        e.end = p.end;
        e.parent = up < 0 ? -1 : now[size_t(up)];
        e.name = nameNumber(*map, numbers, tree.name(int(n)));
        now[n] = int32_t(map->elements.size());
        map->elements.push_back(e);
    }
    return map;
}

bool NxGtFileMap::placed(size_t n, const std::string& bytes) const
{
    const Element& e = elements[n];
    const std::string& name = names[e.name];
    const bool emptyTag = e.endTagStart == e.startTagEnd && e.end == e.startTagEnd;
    return e.start < e.startTagEnd && e.startTagEnd <= e.endTagStart && e.endTagStart <= e.end
           && e.end <= bytes.size() && bytes[e.start] == '<' && bytes.compare(e.start + 1, name.size(), name) == 0
           && bytes[e.startTagEnd - 1] == '>'
           && (emptyTag ? bytes[e.startTagEnd - 2] == '/'
                        : e.endTagStart + 3 + name.size() <= e.end && bytes[e.end - 1] == '>'
                              && bytes[e.endTagStart + 1] == '/'
                              && bytes.compare(e.endTagStart + 2, name.size(), name) == 0)
           && (e.parent < 0 ? n == 0 : size_t(e.parent) < n);
}

std::vector<NxXmlElementScan::Element> NxGtFileMap::expand(const std::string& bytes) const
{
    // Each list of children made as long as it gets at once.
    std::vector<uint32_t> count(elements.size(), 0);
    for (const Element& e : elements) {
        if (e.parent >= 0 && size_t(e.parent) < count.size())
            ++count[size_t(e.parent)];
    }
    std::vector<NxXmlElementScan::Element> list(elements.size());
    for (size_t n = 0; n < elements.size(); ++n)
        list[n].children.reserve(count[n]);
    for (size_t n = 0; n < elements.size(); ++n) {
        if (!placed(n, bytes))
            return {};
        const Element& e = elements[n];
        NxXmlElementScan::Element& s = list[n];
        s.start = e.start;
        s.startTagEnd = e.startTagEnd;
        s.endTagStart = e.endTagStart;
        s.end = e.end;
        s.parent = e.parent;
        s.name = names[e.name];
        if (e.parent >= 0)
            list[size_t(e.parent)].children.push_back(int(n));
    }
    return list;
}

std::shared_ptr<NxGtFileMap> NxGtFileMap::patched(const std::vector<NxXmlElementScan::Element>& before,
                                                  const std::vector<NxXmlPatch::Change>& changes,
                                                  std::vector<int32_t>* renumbered)
{
    // The changes do not overlap and come in the order of the bytes, so
    // their ends do too; shift[k] is how far the changes before the k-th
    // moved what follows them.
    std::vector<long> shift(changes.size() + 1, 0);
    for (size_t k = 0; k < changes.size(); ++k)
        shift[k + 1] = shift[k] + long(changes[k].length) - long(changes[k].to - changes[k].from);
    // The change that begins last at or before p (a replacement after the
    // insertions at the same place); changes.size() for none.
    auto lastFrom = [&changes](size_t p) {
        const auto after = std::upper_bound(changes.begin(), changes.end(), p,
                                            [](size_t value, const NxXmlPatch::Change& c) { return value < c.from; });
        return after == changes.begin() ? changes.size() : size_t(after - changes.begin()) - 1;
    };
    bool cut = false;
    // Most elements lie before the first change or after the last.
    const size_t first = changes.empty() ? std::string::npos : changes.front().from;
    const size_t last = changes.empty() ? 0 : changes.back().to;
    // A position outside every change moves with the changes that end at or before it.
    auto moved = [&](size_t p) {
        if (p < first)
            return uint32_t(p);
        if (p > last) {
            const long at = long(p) + shift.back();
            if (at < 0 || !fits(size_t(at)))
                cut = true;
            return uint32_t(at);
        }
        const size_t k = lastFrom(p);
        if (k < changes.size() && changes[k].from < p && p < changes[k].to)
            cut = true;
        const auto after = std::upper_bound(changes.begin(), changes.end(), p,
                                            [](size_t value, const NxXmlPatch::Change& c) { return value < c.to; });
        const long at = long(p) + shift[size_t(after - changes.begin())];
        if (at < 0 || !fits(size_t(at)))
            cut = true;
        return uint32_t(at);
    };

    auto map = std::make_shared<NxGtFileMap>();
    map->elements.reserve(before.size());
    // The elements of the changes' markup: the names numbered below are
    // views of theirs, so they stay until the numbering is done.
    std::deque<std::vector<NxXmlElementScan::Element>> scans;
    std::unordered_map<std::string_view, uint32_t> numbers;
    std::vector<int32_t> now(before.size(), -1);
    // Elements that stay and may hold what follows, innermost last.
    std::vector<size_t> open;
    // The elements of the markup of change k, in document order, at their
    // place in result: inside the innermost element that stays around it.
    auto insert = [&](size_t k) {
        const NxXmlPatch::Change& c = changes[k];
        while (!open.empty() && before[open.back()].end <= c.from)
            open.pop_back();
        if (open.empty() || before[open.back()].startTagEnd > c.from || c.to > before[open.back()].endTagStart)
            return false;
        const std::string wrapper = "<glyphmark-markup>";
        std::vector<NxXmlElementScan::Element>& found = scans.emplace_back();
        if (!NxXmlElementScan::scan(wrapper + c.text + "</glyphmark-markup>", found) || found.size() < 2)
            return false;
        const long at = long(c.from) + shift[k] - long(wrapper.size());
        std::vector<int32_t> placed(found.size(), -1);
        placed[0] = now[open.back()];
        for (size_t f = 1; f < found.size(); ++f) {
            const NxXmlElementScan::Element& m = found[f];
            if (m.parent < 0 || placed[size_t(m.parent)] < 0)
                return false;
            if (outlinePoint(m.name, found[size_t(m.parent)].name, !m.children.empty()))
                continue;
            if (!fits(size_t(at + long(m.end))))
                return false;
            Element e;
            e.start = uint32_t(at + long(m.start));
            e.startTagEnd = uint32_t(at + long(m.startTagEnd));
            e.endTagStart = uint32_t(at + long(m.endTagStart));
            e.end = uint32_t(at + long(m.end));
            e.parent = placed[size_t(m.parent)];
            e.name = nameNumber(*map, numbers, m.name);
            placed[f] = int32_t(map->elements.size());
            map->elements.push_back(e);
        }
        return true;
    };
    size_t pending = 0; // the next change whose markup is to be put in
    auto insertUntil = [&](size_t position) {
        for (; pending < changes.size() && changes[pending].to <= position; ++pending) {
            if (changes[pending].markup && !insert(pending))
                return false;
        }
        return true;
    };
    for (size_t n = 0; n < before.size(); ++n) {
        const NxXmlElementScan::Element& b = before[n];
        if (!insertUntil(b.start))
            return nullptr;
        // Gone with a part taken out or replaced (a removed element's line included).
        const size_t k = b.start < first ? changes.size() : lastFrom(b.start);
        if (k < changes.size() && changes[k].from < changes[k].to && b.end <= changes[k].to)
            continue;
        if (b.parent >= 0 && now[size_t(b.parent)] < 0)
            return nullptr;
        if (b.parent >= 0 && outlinePoint(b.name, before[size_t(b.parent)].name, !b.children.empty()))
            continue;
        Element e;
        e.start = moved(b.start);
        e.startTagEnd = moved(b.startTagEnd);
        e.endTagStart = moved(b.endTagStart);
        e.end = moved(b.end);
        e.parent = b.parent < 0 ? -1 : now[size_t(b.parent)];
        e.name = nameNumber(*map, numbers, b.name);
        if (cut)
            return nullptr;
        now[n] = int32_t(map->elements.size());
        map->elements.push_back(e);
        while (!open.empty() && before[open.back()].end <= b.start)
            open.pop_back();
        open.push_back(n);
    }
    if (!insertUntil(std::string::npos))
        return nullptr;
    if (renumbered)
        *renumbered = std::move(now);
    return map;
}

} // namespace mrk

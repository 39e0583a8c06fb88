/*
 * Looks up and inserts attributes in a vector kept sorted by name. Refilling suspends that order:
 * after append() the entries may be unsorted and hold duplicates, so finishFilling() must run
 * before lookups or operator[] are used again.
 */
#include "gttool/NxAttributeMap.h"

#include <algorithm>

NxAttributeMap::NxAttributeMap(std::initializer_list<value_type> list)
{
    for (const value_type& entry : list) {
        if (find(entry.first) == end())
            (*this)[entry.first] = entry.second;
    }
}

NxAttributeMap::const_iterator NxAttributeMap::lowerBound(std::string_view name) const
{
    return std::lower_bound(entries.begin(), entries.end(), name,
                            [](const value_type& entry, std::string_view key) { return entry.first < key; });
}

std::string& NxAttributeMap::operator[](const std::string& name)
{
    const auto at = entries.begin() + (lowerBound(name) - entries.cbegin());
    if (at != entries.end() && at->first == name)
        return at->second;
    // Inserting shifts later entries and may reallocate, so references and iterators obtained
    // earlier must not be used afterwards.
    return entries.emplace(at, name, std::string())->second;
}

NxAttributeMap::const_iterator NxAttributeMap::find(std::string_view name) const
{
    // Most elements have a handful of attributes: a look at each is quicker than halving.
    if (entries.size() <= 8) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->first == name)
                return it;
        }
        return entries.end();
    }
    const auto at = lowerBound(name);
    return at != entries.end() && at->first == name ? at : entries.end();
}

NxAttributeMap::iterator NxAttributeMap::find(std::string_view name)
{
    const auto at = std::as_const(*this).find(name);
    return entries.begin() + (at - entries.cbegin());
}

void NxAttributeMap::finishFilling()
{
    // Files list attributes in any order; most elements hold one or two.
    auto byName = [](const value_type& a, const value_type& b) { return a.first < b.first; };
    // Equal neighbours count as out of order too, so only strictly ascending names skip the
    // sorting and merging below.
    auto notBefore = [](const value_type& a, const value_type& b) { return !(a.first < b.first); };
    if (std::adjacent_find(entries.begin(), entries.end(), notBefore) == entries.end())
        return;
    // Stability keeps equal names in the order they were appended, which the choice of the last
    // one relies on.
    std::stable_sort(entries.begin(), entries.end(), byName);
    // Of a run of equal names the last one appended stays.
    auto kept = entries.begin();
    // For example, a=1, b=2, a=3 sorts to a=1, a=3, b=2; a=1 is skipped, the others move to the
    // first two places and the third is erased.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (std::next(it) != entries.end() && std::next(it)->first == it->first)
            continue;
        // An entry already in place must not be moved onto itself, which could lose its strings.
        if (kept != it)
            *kept = std::move(*it);
        ++kept;
    }
    entries.erase(kept, entries.end());
}

#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Attribute name to attribute text, sorted by name; being sorted, it also
// fixes the order in which attributes are written. A flat list rather than a
// tree: an element carries a handful of attributes, and reading a page of
// ten thousand words builds one of these for every element.
class NxAttributeMap
{
public:
    using value_type = std::pair<std::string, std::string>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    NxAttributeMap() = default;
    // Of names given more than once the first counts, as in a std::map.
    NxAttributeMap(std::initializer_list<value_type> entries);

    // The text of name, added empty when it is not there yet.
    std::string& operator[](const std::string& name);
    iterator find(std::string_view name);
    const_iterator find(std::string_view name) const;
    size_t count(std::string_view name) const { return find(name) == end() ? 0 : 1; }

    // Replaces the content by the pairs added with append() since; of names
    // appended more than once the last counts, as with operator[]. Keeps the
    // memory already taken, so that one map can be refilled for element
    // after element.
    void startFilling() { entries.clear(); }
    void append(std::string_view name, std::string_view text) { entries.emplace_back(name, text); }
    void finishFilling();

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }

    friend bool operator==(const NxAttributeMap& a, const NxAttributeMap& b) { return a.entries == b.entries; }
    friend bool operator!=(const NxAttributeMap& a, const NxAttributeMap& b) { return !(a == b); }

private:
    const_iterator lowerBound(std::string_view name) const;

    std::vector<value_type> entries; // sorted by name, each name once
};

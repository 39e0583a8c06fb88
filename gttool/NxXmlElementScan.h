#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mrk {

// Where each element of an XML file lies in its stored bytes, as libxml2
// reads them: the bytes of its start and end tags, its parent and children.
// Elements are numbered in document order (the order in which a parser meets
// their start tags), so that a tree parsed from the same bytes by another
// parser can be matched element by element.
class NxXmlElementScan
{
public:
    struct Element
    {
        size_t start = 0;       // '<' of the start tag
        size_t startTagEnd = 0; // after the start tag's '>' ("/>" for an empty-element tag)
        size_t endTagStart = 0; // '<' of the end tag; startTagEnd for an empty-element tag
        size_t end = 0;         // after the end tag
        int parent = -1;        // -1 for the root element
        std::vector<int> children;
        std::string name;       // as written, with its prefix
        bool emptyTag() const { return endTagStart == startTagEnd && end == startTagEnd; }
    };

    // Locates the elements of bytes (the file as stored, in any encoding the
    // reader accepts except UTF-16) into elements. False when they are not
    // well-formed enough to know where every element lies. asciiOnly (when
    // given) receives whether the file's encoding is neither UTF-8 nor known
    // to hold more than ASCII safely.
    static bool scan(const std::string& bytes, std::vector<Element>& elements, bool* asciiOnly = nullptr);
    // What scan() tells in asciiOnly, from the declaration alone.
    static bool asciiOnly(const std::string& bytes);
};

} // namespace mrk

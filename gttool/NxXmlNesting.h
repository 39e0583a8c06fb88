#pragma once

#include <cstddef>
#include <string>

namespace mrk {

// How deep the elements of an XML text nest and how many attributes its
// start tags carry, measured before a parser sees the text: TinyXML parses
// recursively without a limit of its own, and libxml2 checks every attribute
// of an element against every other before a handler could count them.
class NxXmlNesting
{
public:
    // The element nesting depth of bytes, stopping early once it exceeds
    // limit. Never below the depth the parser would reach. When
    // mostAttributes is given it receives the largest number of attributes
    // on one start tag seen (never below the parser's count), and startTags
    // the number of start tags seen.
    static int depth(const std::string& bytes, int limit, int* mostAttributes = nullptr, size_t* startTags = nullptr);
};

} // namespace mrk

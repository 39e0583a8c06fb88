#pragma once

#include <cstddef>
#include <string>

namespace mrk {

// A file's document type declaration and the entities it declares.
class NxXmlDoctype
{
public:
    // Where the declaration in s ends (after its '>'), start receiving where
    // it begins; npos when there is none. Other parsers stop at the first
    // '>' of the declaration; its internal subset may hold more, and quoted
    // literals and comments may hold '[', ']' and '>' of their own.
    static size_t end(const std::string& s, size_t& start);

    // TinyXML knows only the five predefined entities and leaves any other
    // reference in a value half read ("&lol9;" becomes "lol9;"). libxml2 tells
    // which references a text uses and expands them within its own limits:
    // undeclared ones, ones that name a file or expand without end are refused
    // (problem says why); otherwise, when a value uses an entity of the
    // document's own, expanded receives the text with every entity expanded
    // and without its document type, for TinyXML to read. False when there is
    // nothing to expand or refuse.
    static bool expandEntities(const std::string& text, std::string* expanded, std::string* problem);
};

} // namespace mrk

#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace mrk {

// The elements of an XML text as the record walk reads them: names as
// written (prefix included), attributes with their values, and whether an
// element has any content. Reading a page's ground truth spends most of its
// time building TinyXML's tree; libxml2 fills this one in a fraction of it.
// A tree for writing back is always TinyXML's own.
struct NxElementTree
{
    struct Element
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes; // in document order
        int firstChild = -1;   // index of the first child element
        int nextSibling = -1;  // index of the next sibling element
        bool hasContent = false; // any child: element, text or comment
    };
    // In document order; the first is the root element.
    std::vector<Element> elements;

    // Builds the elements of text (UTF-8, line ends already "\n"). Returns
    // false, leaving the tree empty, for any text that is not plainly
    // well-formed, has an element with more than maxAttributes attributes, or
    // uses what libxml2 and TinyXML might read differently (references, line
    // breaks or tabs inside attribute values, a document type, processing
    // instructions); the caller then parses it with TinyXML, which also
    // words the message for a broken file.
    bool build(const char *text, size_t size, int maxAttributes);
};

} // namespace mrk

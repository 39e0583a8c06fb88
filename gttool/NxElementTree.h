#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mrk {

// The elements of an XML text as the record walk reads them: names as
// written (prefix included), attributes with their values, and whether an
// element has any content. Reading a page's ground truth spends most of its
// time building TinyXML's tree; libxml2 fills this one in a fraction of it.
// A save reads its target through it too, and finds each element's bytes
// by its number in document order (NxXmlPatch).
//
// Names and values are kept one after another in one buffer, and the
// attributes of all elements in one list: a page of ten thousand words has
// sixty thousand elements, and a list or string of its own for each costs
// more than reading them.
struct NxElementTree
{
    // A stretch of chars.
    struct Span
    {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    struct Attribute
    {
        Span name;
        Span value;
    };
    struct Element
    {
        Span name;
        uint32_t firstAttribute = 0; // in attributes
        uint32_t attributeCount = 0; // in document order
        int firstChild = -1;         // index of the first child element
        int nextSibling = -1;        // index of the next sibling element
        bool hasContent = false;     // any child: element, text or comment
    };
    // Where an element lies in the text that was built from.
    struct Place
    {
        uint32_t start = 0;       // '<' of the start tag
        uint32_t startTagEnd = 0; // after the start tag
        uint32_t endTagStart = 0; // '<' of the end tag; startTagEnd for an empty-element tag
        uint32_t end = 0;         // after the end tag
    };
    // In document order; the first is the root element.
    std::vector<Element> elements;
    // Per element, when recordPlaces was set before build(); a save patches
    // the file by them without parsing it again (NxGtFileMap).
    std::vector<Place> places;
    bool recordPlaces = false;
    // Set by the reader of a file: the text built from is the file's bytes
    // as stored (no other encoding, line ends or document type taken out),
    // so places are places in the file.
    bool placesAreStored = false;
    std::vector<Attribute> attributes;
    std::string chars;

    std::string_view text(Span span) const { return std::string_view(chars.data() + span.at, span.size); }
    std::string_view name(int element) const { return text(elements[size_t(element)].name); }
    const Attribute* attributesOf(int element) const { return attributes.data() + elements[size_t(element)].firstAttribute; }
    int attributeCount(int element) const { return int(elements[size_t(element)].attributeCount); }
    bool empty() const { return elements.empty(); }
    void clear();

    // Builds the elements of text (UTF-8, line ends already "\n"). Returns
    // false, leaving the tree empty, for any text that is not plainly
    // well-formed, has an element with more than maxAttributes attributes, or
    // uses what libxml2 and TinyXML might read differently (references, line
    // breaks or tabs inside attribute values, a document type, processing
    // instructions); the caller then parses it with TinyXML, which also
    // words the message for a broken file. expectedElements, when known,
    // spares counting the start tags for the room to keep.
    bool build(const char *text, size_t size, int maxAttributes, size_t expectedElements = 0);
};

} // namespace mrk

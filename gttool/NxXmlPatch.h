#pragma once

#include "gttool/NxXmlElementScan.h"

#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace mrk {

// An XML file as stored, the place of each of its elements, and changes to
// some of them. The result is the stored bytes with only the changed parts
// replaced: the declaration, comments, processing instructions, CDATA,
// references, white space and the layout of untouched tags stay byte for byte.
//
// Elements are addressed by their number in document order (the order in
// which a parser meets their start tags), so that a tree parsed from the same
// bytes by another parser can be matched element by element.
//
// New markup is laid out like its neighbours: on a line of its own with their
// indentation when they stand on lines of their own, else without white space.
// Text goes in in the file's encoding; characters the encoding cannot hold are
// written as character references.
class NxXmlPatch
{
public:
    using Element = NxXmlElementScan::Element;

    // Locates the elements of bytes (the file as stored, in any encoding the
    // reader accepts except UTF-16). False when they are not well-formed
    // enough to know where every element lies.
    bool scan(const std::string& bytes);
    // The same with the elements known already (as scan() lists them for
    // these bytes), without parsing them.
    void adopt(std::string&& bytes, std::vector<Element>&& elements);

    const std::string& source() const { return text; }
    const std::vector<Element>& elements() const { return list; }
    // -1 when e has no child element of that local name.
    int firstChild(int e, const std::string& localName) const;

    // The value of an attribute as written (references not expanded); false when absent.
    bool attribute(int e, const std::string& name, std::string& value) const;

    // Numbers the elements of doc, parsed from the same bytes by TinyXML,
    // the way scan() numbered them. False when the two disagree anywhere.
    bool match(const TiXmlDocument& doc, std::unordered_map<const TiXmlElement*, int>& numbers) const;

    // Elements to write, one after the other.
    typedef std::vector<TiXmlElement> Markup;

    // Changes. Those that write markup return a number for result(). An
    // element that is removed or replaced takes no further change inside it.
    int remove(int e);
    int replace(int e, const Markup& markup);
    int insertBefore(int e, const Markup& markup);
    int insertAfter(int e, const Markup& markup);
    // As e's last or first children; an empty-element tag is opened for them.
    int append(int e, const Markup& markup);
    int prepend(int e, const Markup& markup);
    // Everything between e's tags.
    int replaceContent(int e, const Markup& markup);
    // Moves element e, with its bytes as stored (attributes and content other
    // tools put there go with it), to right after or before target; its old
    // place goes as remove() takes it. Re-indented to target's line when both
    // stand on lines of their own. Neither e nor target takes another change.
    int moveAfter(int e, int target);
    int moveBefore(int e, int target);
    // value in UTF-8, unescaped.
    void setAttribute(int e, const std::string& name, const std::string& value);
    void removeAttribute(int e, const std::string& name);
    // Replaces all content of e by one text.
    void setText(int e, const std::string& value);

    bool changed() const { return !edits.empty(); }

    // The patched bytes. starts (optional) receives, per change number, where
    // the markup of that change begins in the result.
    std::string result(std::vector<size_t>* starts = nullptr) const;
    // Where a position of the stored bytes outside every change ends up.
    size_t resultPosition(size_t sourcePosition) const;

    // The changes as result() makes them, in the order of the bytes: the
    // stored bytes from..to give way to length bytes, which hold markup
    // (any '<') or not.
    struct Change
    {
        size_t from;
        size_t to;
        size_t length;
        bool markup;
        std::string text; // the new bytes, where they hold markup
    };
    std::vector<Change> changes() const;

private:
    struct Edit
    {
        size_t from;
        size_t to;
        std::string text;
        size_t markupAt; // where the new markup begins inside text
        int order;
        // For an insertion on a line of its own next to an element that is
        // removed with its line: the same markup as a line of its own.
        std::string lineText;
        size_t lineMarkupAt = 0;
    };
    struct AttributeSpan
    {
        size_t nameStart;   // first character of the name
        size_t valueStart;  // after the opening quote
        size_t valueEnd;    // the closing quote
        char quote;
    };

    int add(size_t from, size_t to, std::string text, size_t markupAt = 0);
    std::vector<std::pair<std::string, AttributeSpan>> attributes(int e) const;
    // After the last attribute, or after the name when there is none.
    size_t attributesEnd(int e) const;
    // Where "/>" of an empty-element tag begins, white space before it included.
    size_t emptyTagClose(int e) const;
    // The white space between the start of e's line and e; false when e does
    // not start its line.
    bool lineIndent(int e, std::string& indent) const;
    std::string childIndent(int e) const;
    // One level of indentation below e's parent, as the file has it.
    std::string step(int e) const;
    std::string markup(const Markup& elements, const std::string* indent, const std::string& unit) const;
    std::string encode(const std::string& utf8) const;
    // The stored bytes of e, its inner lines moved from e's indentation to indent.
    std::string storedMarkup(int e, const std::string* indent) const;
    std::vector<Edit> applied() const;

    std::string text;
    std::vector<Element> list;
    bool asciiOnly = false; // the file's encoding is neither UTF-8 nor known to hold more than ASCII safely
    std::vector<Edit> edits;
};

} // namespace mrk

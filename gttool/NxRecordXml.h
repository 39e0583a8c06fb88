#pragma once

#include "gttool/NxElementTree.h"
#include "gttool/NxXmlData.h"
#include "gttool/NxXmlFile.h"
#include "nxcore/NxException.h"

#include <tinyxml.h>

#include <string>
#include <string_view>

namespace mrk {

// The name of an element without its namespace prefix: other tools write
// "pc:Page" where this program writes "Page".
std::string localName(const std::string& name);
std::string_view localName(std::string_view name);

// An element of an NxElementTree, for the walk; false past the last.
struct NxTreeElement {
    const NxElementTree* tree = nullptr;
    int index = -1;
    explicit operator bool() const { return index >= 0; }
};

// The attributes of an element as a record takes them.
NxAttributeMap attributeMap(const TiXmlElement& element);
// The same into attrs, reusing its memory.
void attributeMap(const TiXmlElement& element, NxAttributeMap& attrs);

// The one walk that turns elements into records, shared by reading a file and
// by a save that has to know which element each record came from.
//
// Offers first and its following siblings to target, as the reader does: at
// the top (force false) only elements named like the record's tag, below that
// every element, and descends into an element when the record asks for it.
// For each element offered, visit(element, target, receiver, context) is
// called after the record took it and returns the context for the element's
// children. Throws NxXMLException naming fileName for nesting deeper than
// NxXmlFile::maxDepth.
// Element: TiXmlElement* or NxTreeElement.
template <typename Element, typename Context, typename Visit>
void walkElements(Element first, NxXmlData* target, bool force, int depth, const Context& context,
                  const std::string& fileName, Visit& visit);

namespace detail {

// Scratch space of one walk: a record is done with an element's name and
// attributes before the walk goes on, so one of each serves every element.
struct WalkScratch {
    std::string name;
    NxAttributeMap attrs;
};

// The walk reads TinyXML's elements and those of an NxElementTree alike.
inline TiXmlElement* nextElement(TiXmlElement* e) { return e->NextSiblingElement(); }
inline TiXmlElement* firstChildElement(TiXmlElement* e) { return e->FirstChildElement(); }
inline const std::string& elementName(TiXmlElement* e) { return e->ValueStr(); }
inline bool hasContent(TiXmlElement* e) { return e->FirstChild() != nullptr; }
inline void elementAttributes(TiXmlElement* e, NxAttributeMap& attrs) { attributeMap(*e, attrs); }

inline NxTreeElement nextElement(NxTreeElement e) { return {e.tree, e.tree->elements[size_t(e.index)].nextSibling}; }
inline NxTreeElement firstChildElement(NxTreeElement e) { return {e.tree, e.tree->elements[size_t(e.index)].firstChild}; }
inline std::string_view elementName(NxTreeElement e) { return e.tree->name(e.index); }
inline bool hasContent(NxTreeElement e) { return e.tree->elements[size_t(e.index)].hasContent; }
inline void elementAttributes(NxTreeElement e, NxAttributeMap& attrs)
{
    attrs.startFilling();
    const NxElementTree::Attribute* a = e.tree->attributesOf(e.index);
    for (int i = 0, n = e.tree->attributeCount(e.index); i < n; ++i)
        attrs.append(e.tree->text(a[i].name), e.tree->text(a[i].value));
    attrs.finishFilling();
}

template <typename Element, typename Context, typename Visit>
void walkElements(Element first, NxXmlData* target, bool force, int depth, const Context& context,
                  const std::string& fileName, Visit& visit, WalkScratch& scratch)
{
    // A document handed in with setDocument was never measured.
    if (depth > NxXmlFile::maxDepth) {
        throw NxXMLException("The xml file at " + fileName
                                 + " cannot be parsed, since its elements are nested more than "
                                 + std::to_string(NxXmlFile::maxDepth) + " levels deep.",
                             __LINE__, __FILE__);
    }
    std::string& name = scratch.name;
    for (Element element = first; element; element = nextElement(element)) {
        const auto& fullName = elementName(element);
        const size_t colon = fullName.find(':');
        if (colon == std::string::npos)
            name = fullName;
        else
            name.assign(fullName, colon + 1, std::string::npos);
        if (!force) {
            const std::string tag = target->getTag();
            if (!tag.empty() && name != tag)
                continue;
        }

        bool descend = false;
        elementAttributes(element, scratch.attrs);
        NxXmlData* receiver = target->fromAttributeMap(name, scratch.attrs, descend);
        const Context inner = visit(element, target, receiver, context);
        if (hasContent(element) && receiver && descend) {
            const Element children = firstChildElement(element);
            const std::string childTag = receiver->getTag();
            size_t records = 0;
            for (Element child = children; child; child = nextElement(child))
                records += localName(std::string_view(elementName(child))) == childTag ? 1 : 0;
            if (records > 0)
                receiver->expectChildren(records);
            walkElements(children, receiver, true, depth + 1, inner, fileName, visit, scratch);
        }
    }
}

} // namespace detail

template <typename Element, typename Context, typename Visit>
void walkElements(Element first, NxXmlData* target, bool force, int depth, const Context& context,
                  const std::string& fileName, Visit& visit)
{
    detail::WalkScratch scratch;
    detail::walkElements(first, target, force, depth, context, fileName, visit, scratch);
}

// The element of a record and everything the record hands out after it, in
// the record's order, appended to parent. Attributes with an empty name or
// value are left out.
void writeRecord(TiXmlNode* parent, NxXmlData& record);

// The first element a record writes, alone (the record is written from its start).
TiXmlElement recordElement(NxXmlData& record);

} // namespace mrk

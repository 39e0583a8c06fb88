#pragma once

#include "gttool/NxXmlData.h"
#include "gttool/NxXmlFile.h"
#include "nxcore/NxException.h"

#include <tinyxml.h>

#include <string>

namespace mrk {

// The name of an element without its namespace prefix: other tools write
// "pc:Page" where this program writes "Page".
std::string localName(const std::string& name);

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
template <typename Context, typename Visit>
void walkElements(TiXmlElement* first, NxXmlData* target, bool force, int depth, const Context& context,
                  const std::string& fileName, Visit& visit);

namespace detail {

// Scratch space of one walk: a record is done with an element's name and
// attributes before the walk goes on, so one of each serves every element.
struct WalkScratch {
    std::string name;
    NxAttributeMap attrs;
};

template <typename Context, typename Visit>
void walkElements(TiXmlElement* first, NxXmlData* target, bool force, int depth, const Context& context,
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
    for (TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        const std::string& fullName = element->ValueStr();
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
        attributeMap(*element, scratch.attrs);
        NxXmlData* receiver = target->fromAttributeMap(name, scratch.attrs, descend);
        const Context inner = visit(element, target, receiver, context);
        if (element->FirstChild() && receiver && descend)
            walkElements(element->FirstChildElement(), receiver, true, depth + 1, inner, fileName, visit, scratch);
    }
}

} // namespace detail

template <typename Context, typename Visit>
void walkElements(TiXmlElement* first, NxXmlData* target, bool force, int depth, const Context& context,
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

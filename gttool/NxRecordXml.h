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
                  const std::string& fileName, Visit& visit)
{
    // A document handed in with setDocument was never measured.
    if (depth > NxXmlFile::maxDepth) {
        throw NxXMLException("The xml file at " + fileName
                                 + " cannot be parsed, since its elements are nested more than "
                                 + std::to_string(NxXmlFile::maxDepth) + " levels deep.",
                             __LINE__, __FILE__);
    }
    for (TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        const std::string name = localName(element->ValueStr());
        const std::string tag = target->getTag();
        if (!force && !tag.empty() && name != tag)
            continue;

        bool descend = false;
        NxXmlData* receiver = target->fromAttributeMap(name, attributeMap(*element), descend);
        const Context inner = visit(element, target, receiver, context);
        if (element->FirstChild() && receiver && descend)
            walkElements(element->FirstChildElement(), receiver, true, depth + 1, inner, fileName, visit);
    }
}

// The element of a record and everything the record hands out after it, in
// the record's order, appended to parent. Attributes with an empty name or
// value are left out.
void writeRecord(TiXmlNode* parent, NxXmlData& record);

// The first element a record writes, alone (the record is written from its start).
TiXmlElement recordElement(NxXmlData& record);

} // namespace mrk

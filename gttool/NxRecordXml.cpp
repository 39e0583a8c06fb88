/*
 * Moves data between TinyXML elements and records: attributeMap gathers an element's attributes
 * for reading, and writeRecord builds elements by calling the record's nextElement until it runs
 * out. The record keeps its own position, so a nested writeRecord on the same record carries on
 * where the outer call stopped.
 */
#include "gttool/NxRecordXml.h"

#include <memory>

namespace mrk {

std::string localName(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string_view localName(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

NxAttributeMap attributeMap(const TiXmlElement& element)
{
    NxAttributeMap attrs;
    attributeMap(element, attrs);
    return attrs;
}

void attributeMap(const TiXmlElement& element, NxAttributeMap& attrs)
{
    attrs.startFilling();
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        attrs.append(a->NameTStr(), a->ValueStr());
    attrs.finishFilling();
}

// Starts from the record's current step without resetting it. A step with neither name nor child
// ends the loop, and so does an element with level -1, which is linked first as the last one of
// its parent.
void writeRecord(TiXmlNode* parent, NxXmlData& record)
{
    for (;;) {
        std::string name;
        NxAttributeMap attrs;
        int level = 0;
        NxXmlData* child = record.nextElement(name, attrs, level);
        if (name.empty() && !child)
            return;

        std::unique_ptr<TiXmlElement> element;
        if (!name.empty()) {
            element.reset(new TiXmlElement(name));
            for (const auto& entry : attrs) {
                if (!entry.first.empty() && !entry.second.empty())
                    element->SetAttribute(entry.first, entry.second);
            }
        }
        // The record's next steps are this element's content.
        if (element && level == 1)
            writeRecord(element.get(), record);
        // A child record is written in place, into the current parent.
        if (child)
            writeRecord(parent, *child);
        if (element) {
            parent->LinkEndChild(element.release());
            if (level == -1)
                return;
        }
    }
}

TiXmlElement recordElement(NxXmlData& record)
{
    TiXmlElement holder("holder");
    record.resetIterator();
    writeRecord(&holder, record);
    // Returned as a copy, since holder deletes its children when it goes out of scope.
    const TiXmlElement* written = holder.FirstChildElement();
    return written ? *written : TiXmlElement(record.getTag());
}

} // namespace mrk

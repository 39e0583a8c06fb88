/*
 * Gives records their default behaviour: two are equal when their file names match, offered
 * elements are ignored and none are handed out. Derived records override the steps they need and
 * share the iterator fields, which resetIterator clears before a new pass of nextElement.
 */
#include "gttool/NxXmlData.h"

#include "gttool/NxGtToolLogging.h"

NxXmlData::NxXmlData() = default;

NxXmlData::~NxXmlData() = default;

bool NxXmlData::equals(const NxXmlData& other) const
{
    qCDebug(lcGtTool, "comparing: %s to %s", filename.c_str(), other.filename.c_str());
    return filename == other.filename;
}

bool NxXmlData::equals(const std::string& name) const
{
    return filename == name;
}

bool NxXmlData::isEmpty() const
{
    return filename.empty();
}

NxXmlData* NxXmlData::fromAttributeMap(const std::string&, const NxAttributeMap&, bool& descend)
{
    descend = false;
    return this;
}

// An empty name with no child tells writeRecord that the record is finished.
NxXmlData* NxXmlData::nextElement(std::string& name, NxAttributeMap& attrs, int& level)
{
    name.clear();
    attrs.clear();
    level = -1;
    return nullptr;
}

void NxXmlData::getPageAttributes(std::string& name, NxAttributeMap& attrs) const
{
    name = "Page";
    attrs.clear();
    attrs["imageFilename"] = filename;
    attrs["imageWidth"] = std::to_string(imageWidth);
    attrs["imageHeight"] = std::to_string(imageHeight);
}

std::string NxXmlData::getTag() const
{
    return tag;
}

void NxXmlData::resetIterator()
{
    iterState = 0;
    childTotal = 0;
    counterStack.clear();
}

std::string NxXmlData::toString() const
{
    return "filename: " + filename + "\n";
}

#include "gttool/NxLineXml.h"

#include "gttool/NxXmlValue.h"

#include <cmath>

namespace {

// Whole pixels, halves to even; written as an integer.
std::string roundedText(float value)
{
    return NxXmlValue::toText(std::lrint(value));
}

float floatAttribute(const NxAttributeMap& attrs, const char* key)
{
    float value = 0;
    const auto it = attrs.find(key);
    if (it != attrs.end())
        NxXmlValue::read(it->second, value);
    return value;
}

} // namespace

NxLineXml::NxLineXml()
{
    tag = "nxTextLines";
}

NxLineXml* NxLineXml::nextElement(std::string& name, NxAttributeMap& attrs, int& level)
{
    using NxXmlValue::toText;
    switch (iterState) {
    case 0:
        name = tag;
        level = 1;
        lineIndex = int(lines.size());
        attrs.clear();
        attrs["cropX"] = roundedText(crop.upperLeft.x);
        attrs["cropY"] = roundedText(crop.upperLeft.y);
        attrs["cropW"] = roundedText(crop.size.x);
        attrs["cropH"] = roundedText(crop.size.y);
        iterState = 1;
        return nullptr;

    case 1:
        if (lineIndex > 0 && size_t(lineIndex) <= lines.size()) {
            const NxLine& line = lines[size_t(lineIndex - 1)];
            const NxVector start = line.getStart();
            const NxVector end = line.getEnd();
            name = "textlines";
            attrs.clear();
            attrs["xS"] = toText(start.x);
            attrs["yS"] = toText(start.y);
            attrs["xE"] = toText(end.x);
            attrs["yE"] = toText(end.y);
            level = 0;
            --lineIndex;
            return nullptr;
        }
        name.clear();
        level = -1;
        iterState = 2;
        return nullptr;

    default:
        name.clear();
        level = -1;
        return nullptr;
    }
}

NxLineXml* NxLineXml::fromAttributeMap(std::string name, const NxAttributeMap& attrs, bool& descend)
{
    descend = false;
    if (name == tag) {
        descend = true;
        crop = NxRect(floatAttribute(attrs, "cropX"), floatAttribute(attrs, "cropY"),
                      floatAttribute(attrs, "cropW"), floatAttribute(attrs, "cropH"));
    } else if (name == "textlines") {
        descend = true;
        lines.emplace_back(floatAttribute(attrs, "xS"), floatAttribute(attrs, "yS"),
                           floatAttribute(attrs, "xE"), floatAttribute(attrs, "yE"));
    }
    return this;
}

void NxLineXml::resetIterator()
{
    iterState = 0;
    counterStack.clear();
}

std::string NxLineXml::toString() const
{
    return NxXmlData::toString() + "num lines: " + std::to_string(lines.size());
}

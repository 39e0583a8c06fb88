/*
 * Turns a crop box and a list of text lines into XML attributes and back. When writing, repeated
 * nextElement calls step through iterState: the enclosing element with the crop box, one element
 * per line, then an empty name with level -1 as the end. When reading, fromAttributeMap handles
 * one element per call and reports unusable coordinates as problems. A further writing pass needs
 * resetIterator first.
 */
#include "gttool/NxLineXml.h"

#include "gttool/NxXmlValue.h"

#include <cmath>

namespace {

// Whole pixels, halves to even; written as an integer.
std::string roundedText(float value)
{
    return NxXmlValue::toText(std::lrint(value));
}

// Reads the coordinates keys of attrs, 0 for a missing one. False, with the
// reason in why, when one of them cannot be used.
template <size_t N>
bool coordinates(const NxAttributeMap& attrs, const char* const (&keys)[N], float (&values)[N], std::string& why)
{
    for (size_t k = 0; k < N; ++k) {
        values[k] = 0;
        const auto it = attrs.find(keys[k]);
        // Stops at the first refused value, leaving later entries unset, so callers may use values
        // only after true.
        if (it != attrs.end() && !NxXmlValue::readCoordinate(keys[k], it->second, values[k], why))
            return false;
    }
    return true;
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
        // Counts down, so lines are written last to first: with three lines, the elements come
        // from indexes 2, 1 and 0.
        lineIndex = int(lines.size());
        attrs.clear();
        attrs["cropX"] = roundedText(crop.upperLeft.x);
        attrs["cropY"] = roundedText(crop.upperLeft.y);
        attrs["cropW"] = roundedText(crop.size.x);
        attrs["cropH"] = roundedText(crop.size.y);
        iterState = 1;
        return nullptr;

    case 1:
        // The size check ends the pass if the list has shrunk below the index since the first
        // call.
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

NxLineXml* NxLineXml::fromAttributeMap(const std::string& name, const NxAttributeMap& attrs, bool& descend)
{
    descend = false;
    std::string why;
    if (name == tag) {
        descend = true;
        static const char* const keys[4] = {"cropX", "cropY", "cropW", "cropH"};
        float v[4];
        // On a refused value the crop box keeps what it held before.
        if (coordinates(attrs, keys, v, why))
            crop = NxRect(v[0], v[1], v[2], v[3]);
        else
            addProblem(why + ": the crop box is left out");
    } else if (name == "textlines") {
        descend = true;
        static const char* const keys[4] = {"xS", "yS", "xE", "yE"};
        float v[4];
        if (coordinates(attrs, keys, v, why))
            lines.emplace_back(v[0], v[1], v[2], v[3]);
        else
            addProblem(why + ": text line " + std::to_string(lines.size() + 1) + " is left out");
    }
    // An element of another name also ends here, with descend false and nothing changed.
    return this;
}

void NxLineXml::resetIterator()
{
    // lineIndex needs no reset, since state 0 sets it from the current list.
    iterState = 0;
    counterStack.clear();
}

std::string NxLineXml::toString() const
{
    return NxXmlData::toString() + "num lines: " + std::to_string(lines.size());
}

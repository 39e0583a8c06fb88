#include "gttool/NxXmlValue.h"

#include <cmath>

namespace NxXmlValue {

namespace {

// The value as it stands in the file, cut short enough for a message.
std::string quoted(const std::string& key, const std::string& text)
{
    const size_t most = 24;
    return key + "=\"" + (text.size() > most ? text.substr(0, most) + "..." : text) + "\"";
}

} // namespace

bool readCoordinate(const std::string& key, const std::string& text, float& value, std::string& why)
{
    // Parsed wide, so that values beyond the range of a float are told apart
    // from text that is no number at all.
    double parsed = 0;
    if (!read(text, parsed) || !std::isfinite(parsed)) {
        why = quoted(key, text) + " is not a number";
        return false;
    }
    if (std::fabs(parsed) > maxCoordinate) {
        why = quoted(key, text) + " lies far outside any page";
        return false;
    }
    value = float(parsed);
    return true;
}

bool readTriple(const std::string& text, float& a, float& b, float& c)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    float x = 0;
    float y = 0;
    float z = 0;
    stream >> x;
    stream.ignore(1);
    stream >> y;
    stream.ignore(1);
    stream >> z;
    if (stream.fail())
        return false;
    a = x;
    b = y;
    c = z;
    return true;
}

bool readWord(const std::string& text, std::string& word)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    std::string first;
    if (!(stream >> first))
        return false;
    word = first;
    return true;
}

} // namespace NxXmlValue

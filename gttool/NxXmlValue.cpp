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
    // The white space of the classic locale; every other byte, also those of
    // multi-byte characters such as a no-break space, belongs to the word.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && blank(*p))
        ++p;
    if (p == end)
        return false;
    const char* const start = p;
    while (p < end && !blank(*p))
        ++p;
    word.assign(start, size_t(p - start));
    return true;
}

} // namespace NxXmlValue

#pragma once

#include <locale>
#include <sstream>
#include <string>

// Number <-> text as stored in the ground-truth files: the stream's default
// format (six significant digits for floating point), always in the classic
// locale so that a file does not depend on the user's decimal separator.
namespace NxXmlValue {

template <typename T>
std::string toText(T value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

// Parses the leading value of text into value; a text that does not parse
// leaves value as it was.
template <typename T>
bool read(const std::string& text, T& value)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T parsed{};
    if (!(stream >> parsed))
        return false;
    value = parsed;
    return true;
}

// Three numbers separated by one character each ("255,255,255"); all or nothing.
bool readTriple(const std::string& text, float& a, float& b, float& c);

// The first whitespace-separated word of text.
bool readWord(const std::string& text, std::string& word);

} // namespace NxXmlValue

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

// Largest distance from the origin a stored coordinate may have, in pixels:
// far beyond any scanned page, yet small enough that squares and sums of
// coordinates stay finite in single precision.
constexpr double maxCoordinate = 1e7;

// Reads a coordinate. False, with why set to the reason in words (for
// example "x=\"nan\" is not a number"), when text is not a number or lies
// beyond maxCoordinate; value is then left as it was.
bool readCoordinate(const std::string& key, const std::string& text, float& value, std::string& why);

// Three numbers separated by one character each ("255,255,255"); all or nothing.
bool readTriple(const std::string& text, float& a, float& b, float& c);

// The first whitespace-separated word of text.
bool readWord(const std::string& text, std::string& word);

} // namespace NxXmlValue

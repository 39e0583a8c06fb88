#pragma once

#include <charconv>
#include <locale>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>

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

namespace detail {

// What the stream below reads for int, float and double, without a stream:
// pages hold tens of thousands of numbers. Leading white space and one sign
// are skipped; infinities, not-a-numbers and a cut-off exponent do not
// read, as with the stream.
template <typename T>
bool readPlain(const std::string& text, T& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-')
            return false;
    }
    const char* digits = (p < end && *p == '-') ? p + 1 : p;
    if (digits == end || !((*digits >= '0' && *digits <= '9') || (std::is_floating_point_v<T> && *digits == '.')))
        return false;
    T parsed{};
    const std::from_chars_result result = std::from_chars(p, end, parsed);
    if (result.ec != std::errc())
        return false;
    if constexpr (std::is_floating_point_v<T>) {
        if (result.ptr < end && (*result.ptr == 'e' || *result.ptr == 'E'))
            return false;
    }
    value = parsed;
    return true;
}

} // namespace detail

// Parses the leading value of text into value; a text that does not parse
// leaves value as it was.
template <typename T>
bool read(const std::string& text, T& value)
{
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double>)
        return detail::readPlain(text, value);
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

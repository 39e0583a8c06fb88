#pragma once

#include <cstddef>
#include <string>

namespace mrk {

// The text of a ground-truth file as the parsers and the patcher take it:
// every encoding older versions wrote turned into UTF-8, line ends as
// TinyXML's own loading leaves them, and the damage a cut-off or broken file
// shows found before a parser takes it into the page.
class NxXmlEncoding
{
public:
    // Everything as UTF-8, as the rest of the program holds its strings: a
    // byte-order mark goes, UTF-16 is decoded, and files declaring another
    // encoding hold 8-bit Latin-1 (or Windows-1252) text and are converted.
    static std::string toUtf8(std::string&& raw);
    static std::string toUtf8(const std::string& raw);

    // The parser sees line ends the way TinyXML's own file loading leaves them.
    static std::string normalizeLineEnds(std::string&& in);

    // Whether the text ends with the first bytes of a multi-byte UTF-8
    // character whose remaining bytes are missing.
    static bool endsInsideCharacter(const std::string& text);
    // The offset of the first byte that is not part of well-formed UTF-8 (a
    // zero byte counts as such: XML has no place for it), or npos.
    static size_t firstInvalidByte(const std::string& text);

    // The bytes a save patches: a file in UTF-16, or declared so but holding
    // 8-bit text as older versions wrote it, becomes UTF-8 with a declaration
    // that says so; any other file stays as it is.
    static std::string storable(const std::string& raw);
};

} // namespace mrk

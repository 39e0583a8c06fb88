#pragma once

#include "nxcore/NxUtf8.h"

#include <cstddef>

namespace mrk {

// The characters that the byte-level work on stored XML (finding elements,
// patching them in place) looks at.
namespace NxXmlChars {

// XML's white space.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A character that ends an element or attribute name.
inline bool endsName(char c)
{
    return isSpace(c) || c == '/' || c == '>' || c == '=';
}

// Length of the valid UTF-8 sequence at p, or 0.
inline size_t utf8Length(const unsigned char* p, size_t available)
{
    char32_t ignored;
    return size_t(NxUtf8::sequence(p, available, &ignored));
}

} // namespace NxXmlChars

} // namespace mrk

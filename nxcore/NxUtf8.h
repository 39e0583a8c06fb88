#pragma once

#include <cstddef>

namespace mrk {

// UTF-8 as the Unicode standard's table of well-formed byte sequences has it:
// overlong forms, surrogates and code points above U+10FFFF are not UTF-8.
namespace NxUtf8 {

// Length of the well-formed sequence at data[0] (1 to 4), 0 when there is
// none within the `left` bytes there; its code point goes to *codePoint.
inline int sequence(const unsigned char* data, std::size_t left, char32_t* codePoint)
{
    const unsigned char b0 = data[0];
    if (b0 < 0x80) {
        *codePoint = b0;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < std::size_t(length) || data[1] < low || data[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80)
            return 0;
    }
    char32_t c = b0 & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (data[i] & 0x3F);
    *codePoint = c;
    return length;
}

// Appends code point c (at most U+10FFFF) to out, a std::string or QByteArray.
template <class Bytes>
void append(Bytes& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace NxUtf8

} // namespace mrk

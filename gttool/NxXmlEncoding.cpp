/*
 * Converts the stored bytes of an XML file to UTF-8 with plain line feeds and tells whether the
 * result is whole. NxXmlFile::parseOwned converts first, because both checks read UTF-8, and then
 * asks endsInsideCharacter() before firstInvalidByte(), which would report a cut-off character as
 * mere damage. storable() serves saving instead: it also corrects the encoding name in the
 * declaration, which toUtf8() leaves as written. No state is kept between calls, and text that
 * needs no change is passed on without copying when it comes in as an rvalue.
 */
#include "gttool/NxXmlEncoding.h"

#include <QString>
#include <QStringDecoder>

#include <cctype>
#include <cstring>

namespace mrk {

namespace {

bool startsWith(const std::string& s, size_t pos, const char* prefix)
{
    return s.compare(pos, std::strlen(prefix), prefix) == 0;
}

std::string lower(std::string s)
{
    // The cast matters: tolower() is undefined for the negative values a plain char may have above
    // 0x7F.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The encoding named by the XML declaration; empty when there is none.
std::string declaredEncoding(const std::string& bytes)
{
    size_t pos = 0;
    while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
        ++pos;
    if (!startsWith(bytes, pos, "<?xml"))
        return std::string();
    const size_t end = bytes.find("?>", pos);
    if (end == std::string::npos)
        return std::string();
    // Cut at the "?>" so that the word "encoding" in the page's content is not taken for the
    // declaration's.
    const std::string decl = bytes.substr(pos, end - pos);
    size_t key = decl.find("encoding");
    if (key == std::string::npos)
        return std::string();
    key += std::strlen("encoding");
    while (key < decl.size() && (std::isspace(static_cast<unsigned char>(decl[key])) || decl[key] == '='))
        ++key;
    if (key >= decl.size() || (decl[key] != '"' && decl[key] != '\''))
        return std::string();
    const size_t close = decl.find(decl[key], key + 1);
    if (close == std::string::npos)
        return std::string();
    return decl.substr(key + 1, close - key - 1);
}

bool isUtf8Name(const std::string& encoding)
{
    // An empty name counts as UTF-8, the default of XML, so a missing or unreadable declaration
    // leads to no conversion.
    const std::string e = lower(encoding);
    return e.empty() || e == "utf-8" || e == "utf8";
}

QString fromWindows1252(const std::string& raw)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(qsizetype(raw.size()));
    for (const char c : raw) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F differ from Latin-1: byte 0x93 takes entry 19, U+201C, while 0xE9
        // stays U+00E9. No value needs a surrogate pair, so one QChar per byte is enough.
        text += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

// The declaration of bytes with its encoding named UTF-8.
std::string declaredUtf8(const std::string& bytes)
{
    size_t pos = 0;
    while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
        ++pos;
    if (!startsWith(bytes, pos, "<?xml"))
        return bytes;
    const size_t end = bytes.find("?>", pos);
    const size_t key = bytes.find("encoding", pos);
    if (end == std::string::npos || key == std::string::npos || key > end)
        return bytes;
    size_t open = key + std::strlen("encoding");
    while (open < end && bytes[open] != '"' && bytes[open] != '\'')
        ++open;
    const size_t close = open < end ? bytes.find(bytes[open], open + 1) : std::string::npos;
    if (close == std::string::npos || close > end)
        return bytes;
    // The file's own quotes stay. With the opening quote at 29 and the closing one at 36, bytes 0
    // to 29 and those from 36 on are kept, and the name between them is replaced.
    return bytes.substr(0, open + 1) + "UTF-8" + bytes.substr(close);
}

} // namespace

std::string NxXmlEncoding::toUtf8(std::string&& raw)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(raw.data());
    if (raw.size() >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
        return raw.erase(0, 3);
    if (raw.size() >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) {
        // The decoder takes the byte order from the mark and leaves the mark out of the text, so
        // both orders share this path.
        QStringDecoder decoder(QStringConverter::Utf16);
        const QString text = decoder.decode(QByteArrayView(raw.data(), qsizetype(raw.size())));
        return text.toStdString();
    }
    // Older files declare UTF-16 (or another 8-bit encoding) but hold Latin-1
    // bytes without a byte-order mark.
    const std::string encoding = lower(declaredEncoding(raw));
    if (!isUtf8Name(encoding)) {
        // Latin-1 gives every byte a character, so this cannot fail. A byte from 0x80 up becomes
        // two in UTF-8, such as 0xE9 to C3 A9.
        QString text = QString::fromLatin1(raw.data(), qsizetype(raw.size()));
        if (encoding == "windows-1252" || encoding == "cp1252")
            text = fromWindows1252(raw);
        return text.toStdString();
    }
    // Moved, so that room a caller reserved behind the text for the parser's padding can survive.
    return std::move(raw);
}

std::string NxXmlEncoding::toUtf8(const std::string& raw)
{
    return toUtf8(std::string(raw));
}

std::string NxXmlEncoding::normalizeLineEnds(std::string&& in)
{
    if (in.find('\r') == std::string::npos)
        return std::move(in);
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // A pair gives one line feed and a lone '\r' gives one too, so "\r\r\n" becomes two line
        // ends.
        if (in[i] == '\r') {
            out += '\n';
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

bool NxXmlEncoding::endsInsideCharacter(const std::string& text)
{
    const size_t n = text.size();
    // The start of the last character lies at most three bytes back.
    for (size_t back = 1; back <= 4 && back <= n; ++back) {
        const unsigned char c = static_cast<unsigned char>(text[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        size_t length = 1;
        if ((c & 0xE0) == 0xC0)
            length = 2;
        else if ((c & 0xF0) == 0xE0)
            length = 3;
        else if ((c & 0xF8) == 0xF0)
            length = 4;
        // For a text ending in E2 82, the lead byte is found at back 2 and announces 3 bytes, so
        // one is missing. With AC added, it is found at back 3 and the character is complete.
        return length > back;
    }
    return false;
}

size_t NxXmlEncoding::firstInvalidByte(const std::string& text)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Eight bytes at a time while all of them are plain ASCII and not
        // zero, as nearly all of a page is: then no byte has its top bit
        // set, and subtracting one from each borrows nowhere.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            // A zero byte borrows and becomes 0xFF, and a byte from 0x80 up shows in word itself.
            // The test tells only that such a byte is among the eight; the code below finds which.
            if (((word - 0x0101010101010101ULL) | word) & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        // After eight-byte steps that end exactly at n, text[n] would be the string's terminating
        // zero and be reported as a zero byte.
        if (i >= n)
            break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 could only start overlong forms, so they fall through to the last branch, as
        // do stray continuation bytes and F5 to FF.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // no overlong forms
            else if (c == 0xED)
                high = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F; // nothing beyond U+10FFFF
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            // Only the second byte has a narrowed range: ED A0 80 fails since A0 is above 9F. The
            // offset returned is that of the lead byte, not of the byte that failed.
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return i;
        }
        i += length;
    }
    return std::string::npos;
}

std::string NxXmlEncoding::storable(const std::string& raw)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(raw.data());
    const bool utf16 = raw.size() >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF));
    const std::string encoding = lower(declaredEncoding(raw));
    // The mark is tested apart from the name, because a declaration in two-byte characters is not
    // found by a search for single bytes. The prefix test also takes names such as "utf-16le".
    if (utf16 || encoding.rfind("utf-16", 0) == 0 || encoding.rfind("utf-32", 0) == 0)
        return declaredUtf8(toUtf8(raw));
    return raw;
}

} // namespace mrk

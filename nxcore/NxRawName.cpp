#include "nxcore/NxRawName.h"

#include <QUrl>

namespace mrk {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // byte b >= 0x80 becomes kEscapeBase + b

bool isEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at data[0], 0 when it is not one.
// Overlong forms, surrogates and code points above U+10FFFF are not
// well-formed, as the Unicode standard's table of well-formed byte sequences
// has it.
int sequenceLength(const unsigned char* data, qsizetype left, char32_t* codePoint)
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
    if (left < length || data[1] < low || data[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (!isContinuation(data[i]))
            return 0;
    }
    char32_t c = b0 & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (data[i] & 0x3F);
    *codePoint = c;
    return length;
}

void appendUtf8(QByteArray& out, char32_t c)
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

} // namespace

QString NxRawName::decode(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t c = 0;
        const int length = sequenceLength(data + i, size - i, &c);
        if (length == 0) {
            // Only this byte: the next one may start a valid sequence, and a
            // byte at a time keeps the way back unambiguous.
            name += QChar(char16_t(kEscapeBase + data[i]));
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            name += QChar(QChar::highSurrogate(c));
            name += QChar(QChar::lowSurrogate(c));
        } else {
            name += QChar(char16_t(c));
        }
        i += length;
    }
    return name;
}

QByteArray NxRawName::encode(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(c, name.at(i + 1).unicode()));
            ++i;
        } else if (isEscape(c)) {
            bytes += char(c - kEscapeBase);
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            appendUtf8(bytes, c);
        }
    }
    return bytes;
}

bool NxRawName::hasRawBytes(const QString& name)
{
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode()))
            ++i;
        else if (isEscape(c))
            return true;
    }
    return false;
}

QString NxRawName::display(const QString& name)
{
    if (!hasRawBytes(name))
        return name;
    QString shown;
    shown.reserve(name.size() + 8);
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            shown += name.at(i);
            shown += name.at(++i);
        } else if (isEscape(c)) {
            shown += QStringLiteral("\\x") + QString::number(unsigned(c - kEscapeBase), 16).toUpper();
        } else {
            shown += name.at(i);
        }
    }
    return shown;
}

QString NxRawName::localFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    // Fully encoded, the bytes that are not UTF-8 are still "%XX".
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return decode(QByteArray::fromPercentEncoding(encoded));
}

QString NxRawName::valid(const QString& name)
{
    if (!hasRawBytes(name))
        return name;
    QString result = name;
    const qsizetype size = result.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = result.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(result.at(i + 1).unicode()))
            ++i;
        else if (isEscape(c))
            result[i] = QChar(QChar::ReplacementCharacter);
    }
    return result;
}

} // namespace mrk

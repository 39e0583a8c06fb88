/*
 * Converts file names between bytes and QString without losing bytes that are not UTF-8. decode()
 * stores such a byte as a lone low surrogate and encode() turns it back; the other functions
 * detect, show or replace these marks, or feed decode() from a URL. Every walk over a string steps
 * over true surrogate pairs first, because their low half can lie in the range of the marks.
 */
#include "nxcore/NxRawName.h"
#include "nxcore/NxUtf8.h"

#include <QUrl>

namespace mrk {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // byte b >= 0x80 becomes kEscapeBase + b

bool isEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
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
        const int length = NxUtf8::sequence(data + i, std::size_t(size - i), &c);
        // A Latin-1 0xE9 followed by an ASCII letter ends up here and becomes U+DCE9.
        if (length == 0) {
            // Only this byte: the next one may start a valid sequence, and a
            // byte at a time keeps the way back unambiguous.
            name += QChar(char16_t(kEscapeBase + data[i]));
            ++i;
            continue;
        }
        // A QChar has 16 bits, so code points beyond U+FFFF take two of them.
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
        // Must come before the isEscape() test: U+10080 is held as D800 DC80, and its low half
        // alone would be written as the byte 0x80.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            NxUtf8::append(bytes, QChar::surrogateToUcs4(c, name.at(i + 1).unicode()));
            ++i;
        } else if (isEscape(c)) {
            bytes += char(c - kEscapeBase);
        } else if (QChar::isSurrogate(c)) {
            NxUtf8::append(bytes, QChar::ReplacementCharacter);
        } else {
            NxUtf8::append(bytes, c);
        }
    }
    return bytes;
}

bool NxRawName::hasRawBytes(const QString& name)
{
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = name.at(i).unicode();
        // The low half of a pair is skipped so that it does not count as a raw byte.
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
            // The byte is at least 0x80, so the number has two digits without padding: U+DCE9
            // shows as \xE9.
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
    // Percent-encoded text is plain ASCII, so toLatin1() loses nothing; %E9 becomes the byte 0xE9,
    // which decode() keeps.
    return decode(QByteArray::fromPercentEncoding(encoded));
}

QString NxRawName::valid(const QString& name)
{
    if (!hasRawBytes(name))
        return name;
    // One unit replaces one, so positions in the result match those in name.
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

#pragma once

#include <QByteArray>
#include <QString>

class QUrl;

namespace mrk {

// File names as the file system keeps them: bytes, nearly always UTF-8 but
// not always (a scan copied from an old Latin-1 system). Qt turns the bytes
// of an invalid sequence into U+FFFD, which cannot be turned back, so such a
// file could be neither listed nor opened. Here every byte of an invalid
// sequence becomes a lone surrogate U+DC80..U+DCFF in the QString (valid
// UTF-8 decodes as usual, so valid names come out exactly as Qt makes them)
// and goes back to the same byte on the way to the file system.
//
// A QString holding such a name only reaches the file system through
// encode() (Qt's own file classes would write U+FFFD or '?'): see NxRawFile.
class NxRawName
{
public:
    // The name of the bytes, lossless: encode(decode(b)) == b for every b.
    static QString decode(const QByteArray& bytes);
    // The bytes of a name made by decode(). A surrogate that decode() never
    // makes (a lone high one, one below U+DC80) becomes U+FFFD's bytes.
    static QByteArray encode(const QString& name);
    // Whether name holds bytes that are not UTF-8, so that Qt's own file
    // classes cannot reach it.
    static bool hasRawBytes(const QString& name);
    // The name for people: each byte that is not UTF-8 as "\xNN" (two upper
    // case hex digits), everything else as it is.
    static QString display(const QString& name);
    // The name with each byte that is not UTF-8 as U+FFFD: valid UTF-16, for
    // what refuses lone surrogates (regular expressions match nothing in
    // such a string).
    static QString valid(const QString& name);
    // The local file a URL names (a dropped file), its bytes kept as decode()
    // keeps them; QUrl::toLocalFile() turns them into U+FFFD. Empty when the
    // URL is not a local file.
    static QString localFile(const QUrl& url);
};

} // namespace mrk

#pragma once

#include "loader/NxFileStamp.h"

#include <QImage>
#include <QString>

namespace mrk {

// Decoding a page image in a worker thread, with the stamps of its file
// before and after, so that a file changed while it was read is told apart.
class NxImageDecode
{
public:
    struct Result {
        QImage image;
        QString error;
        bool skipped = false;   // larger than allowed: not decoded
        NxFileStamp before;
        NxFileStamp after;
    };

    // Decodes path (absolute), or skips it when its decoded pixels would take
    // more than maxBytes (-1: no bound). Any thread; touches nothing else.
    static Result decode(const QString& path, qint64 maxBytes);
};

} // namespace mrk

/*
 * Offers Qt a JPEG 2000 reader, matched by format name or, when none is given, by the data itself.
 */
#include "loader/NxJpeg2000Plugin.h"

#include "loader/NxJpeg2000Handler.h"

namespace mrk {

QImageIOPlugin::Capabilities NxJpeg2000Plugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    static const QByteArray keys[] = {"jp2", "j2k", "jpf", "jpx", "j2c"};
    for (const QByteArray& key : keys) {
        if (format.toLower() == key)
            return CanRead;
    }
    // An unlisted name such as "png" is refused here without peeking at the device.
    if (!format.isEmpty() || !device || !device->isOpen())
        return {};
    return NxJpeg2000Handler::canRead(device) ? CanRead : Capabilities();
}

QImageIOHandler* NxJpeg2000Plugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new NxJpeg2000Handler;
    handler->setDevice(device);
    // Without a name, even a bare code stream is labelled jp2.
    handler->setFormat(format.isEmpty() ? QByteArray("jp2") : format);
    return handler;
}

} // namespace mrk

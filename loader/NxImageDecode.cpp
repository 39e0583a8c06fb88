/*
 * Decodes one image file into a Result, taking a stamp of the file before and after so that a
 * caller can compare them. With a bound given, an estimate of the decoded size can end the work
 * before the pixels are read. Failures come back as text beside a null image.
 */
#include "loader/NxImageDecode.h"

#include "loader/NxImageRead.h"
#include "loader/NxWorkHook.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QFile>
#include <QImageReader>

#include <memory>

namespace mrk {

namespace {

qint64 bytesPerPixel(QImage::Format format)
{
    // One-bit formats round up to a whole byte; formats not listed, an invalid one included, count
    // as four.
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 1;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB16:
        return 2;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 8;
    default:
        return 4;
    }
}

} // namespace

NxImageDecode::Result NxImageDecode::decode(const QString& path, qint64 maxBytes)
{
    Result decoded;
    decoded.before = NxFileStamp::of(path);
    NxWorkHook::run("decode", path);
    // Qt cannot open a name that is not UTF-8: the reader gets the file
    // opened here, which outlives the reader.
    std::unique_ptr<QFile> rawFile;
    QImageReader reader;
    if (NxRawName::hasRawBytes(path)) {
        QString why;
        rawFile = NxRawFile::openForReading(path, &why);
        if (!rawFile) {
            decoded.error = why;
            decoded.after = NxFileStamp::of(path);
            return decoded;
        }
        reader.setDevice(rawFile.get());
    } else {
        reader.setFileName(path);
    }
    if (maxBytes >= 0) {
        const QSize size = reader.size();
        // Widened before multiplying: 40000 x 60000 pixels at 4 bytes is 9600000000, beyond int.
        // An unknown size gives 0, which passes a bound of 0 or more, so the decode goes ahead.
        const qint64 estimate = size.isValid()
            ? qint64(size.width()) * size.height() * bytesPerPixel(reader.imageFormat())
            : 0;
        if (estimate > maxBytes) {
            // Here error stays empty and after unset, so skipped alone tells this from a failure.
            decoded.skipped = true;
            return decoded;
        }
    }
    QString refused;
    decoded.image = NxImageRead::read(reader, &refused);
    if (decoded.image.isNull())
        decoded.error = refused.isEmpty() ? reader.errorString() : refused;
    decoded.after = NxFileStamp::of(path);
    return decoded;
}

} // namespace mrk

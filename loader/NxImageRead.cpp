#include "loader/NxImageRead.h"

#include "loader/NxLoaderLogging.h"
#include "nxcore/NxRawFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QtPlugin>
#include <QLocale>

#include <memory>

// JPEG 2000 is read by a handler of our own, linked into the program.
Q_IMPORT_PLUGIN(NxJpeg2000Plugin)

namespace mrk {

qint64 NxImageRead::decodedBytes(QSize size, QImage::Format format)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    const int bits = format == QImage::Format_Invalid ? 32 : qMax(1, int(QImage::toPixelFormat(format).bitsPerPixel()));
    // Rows are padded to whole 32-bit words.
    const qint64 rowBytes = ((qint64(size.width()) * bits + 31) / 32) * 4;
    return rowBytes * size.height();
}

QImage::Format NxImageRead::scalingFormat(QImage::Format format, bool* converted)
{
    // As Qt's smooth scaling decides: it scales these four as they are,
    // 16-bit grey and unpremultiplied 16-bit colour in 64-bit premultiplied
    // colour, everything else in 32 bits.
    QImage::Format work = QImage::Format_RGB32;
    bool copy = true;
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        work = format;
        copy = false;
        break;
    case QImage::Format_RGBA64:
    case QImage::Format_Grayscale16:
        work = QImage::Format_RGBA64_Premultiplied;
        break;
    case QImage::Format_Invalid:
        copy = false;
        break;
    default:
        if (QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha)
            work = QImage::Format_ARGB32_Premultiplied;
        break;
    }
    if (converted)
        *converted = copy;
    return work;
}

qint64 NxImageRead::peakBytes(QSize size, QImage::Format format)
{
    const qint64 decoded = decodedBytes(size, format);
    bool converted = false;
    const qint64 work = decodedBytes(size, scalingFormat(format, &converted));
    // The page scaled down to just under its size (the view draws it as it
    // is from 0.95 on) is made while the copy it is scaled from is held.
    const qint64 scaled = work * 361 / 400;
    return decoded + (converted ? work : 0) + scaled;
}

namespace {

// Every reason read() gives starts so; the reader's own texts never do.
const char refusalStart[] = "the image is ";

bool isRefusal(const QString& error)
{
    return error.startsWith(refusalStart);
}

} // namespace

QString NxImageRead::failureNote(const QString& name, const QString& error)
{
    const QString note = QCoreApplication::translate("mrk::NxImageLoader", "Sorry, I could not load: %1").arg(name);
    return isRefusal(error) ? note + ": " + error : note;
}

int NxImageRead::failureNoteTime(const QString& error)
{
    return isRefusal(error) ? 6000 : 3000;
}

QString NxImageRead::problemWith(const QString& path, const QString& error)
{
    const QLocale c = QLocale::c();
    const NxRawFile::Info info = NxRawFile::info(path);
    const QString size = c.toString(info.size) + " bytes";
    if (isRefusal(error))
        return "The file was not read: " + error + ". The file has " + size + ".";
    if (!info.exists)
        return "The file is gone.";
    if (info.size == 0)
        return "The file is empty (0 bytes).";
    // Recognised from its first bytes, but its pixels could not be decoded.
    std::unique_ptr<QFile> file = NxRawFile::openForReading(path, nullptr);
    QByteArray format;
    if (file) {
        QImageReader probe(file.get());
        format = probe.format();
    } else {
        return "The file cannot be opened: " + error + ".";
    }
    if (format.isEmpty())
        return "The file is not an image in a format this program reads (" + size + ").";
    return "The file looks like a " + QString::fromLatin1(format).toUpper() + " image but is damaged or cut off ("
           + size + (error.isEmpty() ? QString() : "; " + error) + ").";
}

QImage NxImageRead::read(QImageReader& reader, QString* problem)
{
    if (problem)
        problem->clear();

    // The header alone gives the size; refusing here keeps the decoder from
    // ever asking for the memory.
    const int limitMb = QImageReader::allocationLimit();
    const QSize size = reader.size();
    if (limitMb > 0 && size.isValid()) {
        const qint64 bytes = peakBytes(size, reader.imageFormat());
        const qint64 limit = qint64(limitMb) * 1024 * 1024;
        if (bytes > limit) {
            if (problem) {
                const QLocale c = QLocale::c();
                *problem = refusalStart + c.toString(size.width()) + " x " + c.toString(size.height())
                           + " pixels, which would take " + c.toString((bytes + (1 << 20) - 1) >> 20)
                           + " MB, more than the limit of " + c.toString(limitMb) + " MB for one image";
            }
            qCDebug(lcLoader).noquote() << "image refused by the allocation limit:" << reader.fileName() << size;
            return QImage();
        }
    }

    const QImage image = reader.read();
    if (image.isNull() && problem && reader.error() == QImageReader::InvalidDataError
        && reader.errorString().contains("limit", Qt::CaseInsensitive)) {
        // A size the header did not tell, refused while decoding.
        *problem = refusalStart + QString("larger than the limit of ") + QString::number(limitMb) + " MB for one image";
    }
    return image;
}

} // namespace mrk

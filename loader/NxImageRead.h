#pragma once

#include <QImage>
#include <QString>

class QImageReader;

namespace mrk {

// Decodes an image file the way both loaders do: an image whose decoded
// pixels would pass the image reader's allocation limit (a decompression
// bomb, or a header that lies about the size) is refused before any pixel
// memory is taken, and the refusal says how large the image is.
class NxImageRead
{
public:
    // The decoded image, or a null image. On failure problem (when given)
    // receives why in words for the user, or stays empty when the reader
    // only says that it could not decode the file.
    static QImage read(QImageReader& reader, QString* problem = nullptr);

    // The note for an image that could not be loaded: "Sorry, I could not
    // load: " and its name, followed by the reason when read() refused it
    // (error is what read() gave, or the reader's own error text). Shown
    // for failureNoteTime(error) milliseconds: longer when there is a
    // reason to read.
    static QString failureNote(const QString& name, const QString& error);
    static int failureNoteTime(const QString& error);

    // What is wrong with the file at path that could not be read, in words
    // for the page shown in its place: empty, not an image, damaged or cut
    // off, or refused (error as for failureNote) with its size.
    static QString problemWith(const QString& path, const QString& error);

    // Bytes the decoded image of size and format takes; format Invalid
    // counts four bytes per pixel, the most a scanned page decodes to.
    static qint64 decodedBytes(QSize size, QImage::Format format);
    // Bytes an image of size and format takes at its peak on its way to the
    // screen: its decoded pixels, the copy the smooth scaling of the page
    // converts them to first (32 bits a pixel for grey, indexed, mono and
    // unpremultiplied colour, 64 for 16-bit grey and 16-bit colour with
    // alpha; none for the formats it scales as they are), and the scaled
    // page, which at the largest zoom the view scales for (0.95) is 0.9 of
    // that copy.
    static qint64 peakBytes(QSize size, QImage::Format format);
    // The format the smooth scaling works in for an image of format;
    // converted (when given) tells whether that takes a copy.
    static QImage::Format scalingFormat(QImage::Format format, bool* converted = nullptr);
};

} // namespace mrk

#pragma once

#include <QByteArray>
#include <QImageIOHandler>

namespace mrk {

// Reads JPEG 2000 images (JP2 files and bare J2K code streams) through
// OpenJPEG, so that every QImageReader of the program opens them: the
// loader, the exports and the batch commands alike.
class NxJpeg2000Handler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    // Whether the next bytes of device start a JP2 file or a J2K code stream;
    // the device is only peeked at.
    static bool canRead(QIODevice* device);

private:
    // The whole file, read once: the header for the size and the decode
    // both need it.
    bool loadData() const;

    mutable QByteArray data;
    mutable bool loaded = false;
    mutable QSize size;
    mutable int components = 0;
};

} // namespace mrk

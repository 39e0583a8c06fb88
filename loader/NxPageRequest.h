#pragma once

#include "loader/NxImageDecode.h"
#include "loader/NxPageCache.h"

#include <QFileInfo>
#include <QImage>
#include <QString>

#include <memory>

namespace mrk {

// The page of the newest request while it is on its way: which of its
// parts are back (the image, the extra part, the request hook) and whether
// a part that came back unusable is asked for again. The loader runs the
// work and shows the page once complete(). Loader thread only.
class NxPageRequest
{
public:
    NxPageRequest() = default;
    // Request serial for file; wantsExtra: the page has an extra part to wait for.
    NxPageRequest(quint64 serial, const QFileInfo& file, bool moveFolder, bool wantsExtra);

    // Takes the image from cache when it holds one.
    void takeCachedImage(NxPageCache& cache);
    // Whether the page at path is this one and still lacks its image or extra part.
    bool waitsForImage(const QString& imagePath) const { return running && path == imagePath && !haveImage; }
    bool waitsForExtra(const QString& imagePath) const
    {
        return running && wantsExtra && path == imagePath && !haveExtra;
    }
    bool lacksExtra() const { return running && wantsExtra && !haveExtra; }
    // A decode is back; steady: the file did not change while it was read.
    // False when the image must be decoded again.
    bool takeImage(const NxImageDecode::Result& decoded, bool steady);
    // An extra part (null when its read failed) is back; usable: it still
    // matches the files. False when it must be read again.
    bool takeExtra(std::shared_ptr<NxPageExtra> part, bool usable);
    // Every part is back.
    bool complete() const { return running && haveImage && (!wantsExtra || haveExtra) && !hookToken; }

    bool running = false;
    quint64 serial = 0;
    QFileInfo file;
    QString path;
    bool moveFolder = true;
    bool haveImage = false;
    QImage image;
    QString error;          // why the image could not be decoded
    bool wantsExtra = false;
    bool haveExtra = false;
    std::shared_ptr<NxPageExtra> extra;
    quint64 hookToken = 0;  // of the request hook still running for it; 0 for none

private:
    int imageTries = 0;
    int extraTries = 0;
};

} // namespace mrk

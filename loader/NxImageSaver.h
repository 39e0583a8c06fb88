#pragma once

#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QString>

namespace mrk {

// Writes page images over files, atomically, and remembers the loader's own
// last write, so that the change notice of that write is not taken for a
// change by someone else (reloading it could put an older rotation over a
// newer one whose write is still queued). Any thread.
class NxImageSaver
{
public:
    // Writes image to path in the type its suffix names, through a temporary
    // file in the same folder, so that a failed write never leaves a
    // truncated file. A link is replaced; the file it points to stays.
    bool write(const QImage& image, const QString& path);

    // Writes image as target for "Save as": the path written (with the
    // suffix selectedFilter names when target has none), or empty with the
    // message for the user in error.
    QString saveAs(const QImage& image, const QFileInfo& target, const QString& selectedFilter, QString* error);

    // Whether path on disk is what the last write() made.
    bool isOwnWrite(const QString& path) const;

    // target's path; without a suffix, the first one selectedFilter (a save
    // dialog filter such as "PNG (*.png)") names is appended.
    static QString withSuffix(const QString& target, const QString& selectedFilter);

private:
    struct Written {
        QString path;
        qint64 modified = 0;   // milliseconds since the epoch
        qint64 size = -1;
    };
    mutable QMutex writtenMutex;   // guards written
    Written written;
};

} // namespace mrk

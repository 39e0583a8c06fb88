#pragma once

#include "loader/NxFileStamp.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace mrk {

// What a page brings besides its image (the ground-truth loader keeps the
// page read from its ground-truth file here). Made in a worker thread.
class NxPageExtra
{
public:
    virtual ~NxPageExtra() = default;
};

// Decoded pages kept for showing them again or before they are asked for,
// bounded in bytes. Lives in the loader thread only.
//
// The page on screen is kept without counting: the view holds its image
// anyway and the entry shares it. Every other entry counts its image bytes
// against the budget.
class NxPageCache
{
public:
    struct Entry {
        QImage image;              // null while only the extra part is known
        NxFileStamp stamp;         // of the image file when it was decoded
        std::shared_ptr<NxPageExtra> extra;
        quint64 lastUse = 0;
    };

    // budget: bytes for the entries besides the page on screen.
    void setBudget(qint64 bytes) { budget = bytes; }
    qint64 getBudget() const { return budget; }

    // The entry of path (absolute) while its image file is unchanged on disk;
    // an entry whose file changed is dropped. Null when there is none.
    Entry* find(const QString& path);

    void putImage(const QString& path, const QImage& image, const NxFileStamp& stamp);
    void putExtra(const QString& path, std::shared_ptr<NxPageExtra> extra);
    // Hands out the extra part once: a page's extra belongs to whoever shows it.
    std::shared_ptr<NxPageExtra> takeExtra(const QString& path);
    void remove(const QString& path);

    // Bytes still free when the page on screen is shown and the entries of
    // keep are held.
    qint64 room(const QString& shown, const QStringList& keep) const;

    // Drops entries whose files changed, then the least recently used ones
    // outside keep, then those of keep from its end, until the rest fits.
    void trim(const QString& shown, const QStringList& keep);

    qint64 bytesUsed(const QString& shown) const;
    bool contains(const QString& path) const { return entries.contains(path); }

private:
    static qint64 bytesOf(const Entry& entry);

    QHash<QString, Entry> entries;
    qint64 budget = 0;
    quint64 clock = 0;
};

} // namespace mrk

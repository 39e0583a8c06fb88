#include "loader/NxFolderListing.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdlib>

namespace mrk {

namespace {

// Folder time stamps come from a coarse clock (a few milliseconds on Linux,
// two seconds on FAT); a listing this close to the last change may have
// missed a change that got the same stamp.
constexpr qint64 kStampResolutionMs = 50;

qint64 modifiedNow(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

} // namespace

NxFolderListing NxFolderListing::scan(const QDir& folder, const NxFolderListing& previous)
{
    NxFolderListing listing;
    listing.folderPath = folder.absolutePath();
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    // Before listing: a change while listing then shows as a newer stamp.
    listing.modified = modifiedNow(listing.folderPath);
    listing.certain = listing.modified >= 0 && std::llabs(started - listing.modified) > kStampResolutionMs;
    listing.valid = true;

    QDir listed(folder);
    listed.refresh();
    if (previous.isOf(listing.folderPath)) {
        QDir unsorted(listed);
        unsorted.setSorting(QDir::Unsorted);
        const QStringList found = unsorted.entryList();
        bool same = found.size() == previous.names.size();
        for (int i = 0; same && i < found.size(); ++i)
            same = previous.positions.contains(found.at(i));
        if (same) {
            listing.names = previous.names;
            listing.positions = previous.positions;
            return listing;
        }
    }

    listing.names = listed.entryList();
    listing.positions.reserve(listing.names.size());
    // The first of equal names wins, as a search from the front would find.
    for (int i = int(listing.names.size()) - 1; i >= 0; --i)
        listing.positions.insert(listing.names.at(i), i);
    return listing;
}

bool NxFolderListing::unchangedOnDisk() const
{
    return valid && certain && modifiedNow(folderPath) == modified;
}

} // namespace mrk

#pragma once

#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>

namespace mrk {

// The image entries of one folder in display order, with their positions,
// so that a step through the folder is a lookup whatever its size. Made in a
// worker thread (listing a large folder takes long), then used as a value.
class NxFolderListing
{
public:
    NxFolderListing() = default;

    // Lists folder, a QDir that carries the name filters and the sort order.
    // When previous lists the same folder and the set of names is unchanged,
    // its order is kept and only the folder's stamp is renewed, which spares
    // sorting a large folder again after a change that did not touch images
    // (a ground-truth file written beside them).
    static NxFolderListing scan(const QDir& folder, const NxFolderListing& previous);

    // Whether this lists the folder at path (absolute) at all.
    bool isOf(const QString& path) const { return valid && folderPath == path; }
    QString folder() const { return folderPath; }
    int size() const { return int(names.size()); }
    QString at(int index) const { return names.at(index); }
    // Position of name, or -1 when it is not listed.
    int indexOf(const QString& name) const { return positions.value(name, -1); }

    // Whether the folder still looks as it did when listed. Asks the file
    // system once; a folder changed within the time stamps' resolution of
    // the listing counts as changed, since a change right after listing
    // could carry the same time stamp.
    bool unchangedOnDisk() const;

private:
    bool valid = false;
    QString folderPath;
    QStringList names;
    QHash<QString, int> positions;
    qint64 modified = 0;   // the folder's modification time before listing, ms since the epoch
    bool certain = false;  // listed well after that time
};

} // namespace mrk

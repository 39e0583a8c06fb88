#include "loader/NxFolderListing.h"

#include "loader/NxNameFilter.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"
#include "pagexml/NxMetsWorkspace.h"

#include <QCollator>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>

namespace mrk {

namespace {

// Folder time stamps come from a coarse clock (a few milliseconds on Linux,
// two seconds on FAT); a listing this close to the last change may have
// missed a change that got the same stamp.
constexpr qint64 kStampResolutionMs = 50;

qint64 modifiedNow(const QString& path)
{
    const NxRawFile::Info info = NxRawFile::info(path);
    return info.exists ? info.modified : -1;
}

// The entries of folder that its filter and name filters take, unsorted.
// Listed with the system's own calls, since Qt's listing leaves out every
// name that is not valid UTF-8 (see NxRawName); otherwise what QDir would
// list: no hidden entries, no links to nothing. The entry's type from the
// listing itself decides where the file system gives it; only links and
// entries of unknown type are looked at one by one.
QStringList entriesOf(const QDir& folder)
{
    QStringList names;
    const QByteArray path = NxRawName::encode(folder.absolutePath());
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return names;
    const QDir::Filters filter = folder.filter() == QDir::NoFilter ? QDir::AllEntries : folder.filter();
    const NxNameFilter patterns(folder.nameFilters(), filter & QDir::CaseSensitive);
    const bool dirs = filter & QDir::Dirs;
    const bool files = filter & QDir::Files;
    const int descriptor = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        const char* bytes = entry->d_name;
        if (bytes[0] == '.' && !(filter & QDir::Hidden))
            continue;
        if (bytes[0] == '.' && (bytes[1] == 0 || (bytes[1] == '.' && bytes[2] == 0)))
            continue;
        // Links and entries the file system gives no type for are looked at.
        const unsigned char type = entry->d_type;
        const bool lookAgain = type == DT_LNK || type == DT_UNKNOWN;
        if (!lookAgain && (type == DT_DIR ? !dirs : !files))
            continue;
        const QString name = NxRawName::decode(QByteArray::fromRawData(bytes, int(std::strlen(bytes))));
        if (!patterns.matches(name))
            continue;
        if (lookAgain) {
            struct stat st;
            if (::fstatat(descriptor, bytes, &st, 0) != 0)
                continue; // gone meanwhile, or a link to nothing
            if (S_ISDIR(st.st_mode) ? !dirs : !files)
                continue;
        }
        names << name;
    }
    ::closedir(dir);
    return names;
}

// In the order QDir's sorting by name gives. A locale-aware sort compares
// sort keys made once per name: comparing two keys is a byte comparison,
// comparing two names through the collator is far slower.
void sortByName(QStringList& names, QDir::SortFlags sorting)
{
    if ((sorting & QDir::SortByMask) == QDir::Unsorted)
        return;
    const bool ignoreCase = sorting & QDir::IgnoreCase;
    if (sorting & QDir::LocaleAware) {
        QCollator collator;
        if (ignoreCase)
            collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::pair<QCollatorSortKey, int>> keys;
        keys.reserve(size_t(names.size()));
        for (int i = 0; i < names.size(); ++i)
            keys.emplace_back(collator.sortKey(names.at(i)), i);
        // Stable, so that names of equal keys keep one order from run to run.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        QStringList sorted;
        sorted.reserve(names.size());
        for (const auto& key : keys)
            sorted << names.at(key.second);
        names.swap(sorted);
    } else {
        const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        std::sort(names.begin(), names.end(),
                  [cs](const QString& a, const QString& b) { return a.compare(b, cs) < 0; });
    }
    if (sorting & QDir::Reversed)
        std::reverse(names.begin(), names.end());
}

// In an OCR-D workspace the pages come in the order its METS file gives
// them; images it does not list follow in name order.
void orderAsWorkspace(QStringList& names, const QString& folder)
{
    const QString mets = NxMetsWorkspace::metsFileNear(QFileInfo(folder));
    if (mets.isEmpty())
        return;
    const std::shared_ptr<const NxMetsWorkspace> workspace = NxMetsWorkspace::load(mets);
    const QStringList order = workspace->ok() ? workspace->pageImagesIn(folder) : QStringList();
    if (order.isEmpty())
        return;
    QSet<QString> present(names.cbegin(), names.cend());
    QStringList ordered;
    ordered.reserve(names.size());
    for (const QString& name : order) {
        if (present.remove(name))
            ordered << name;
    }
    for (const QString& name : names) {
        if (present.contains(name))
            ordered << name;
    }
    names.swap(ordered);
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

    QStringList found = entriesOf(folder);
    if (previous.isOf(listing.folderPath)) {
        bool same = found.size() == previous.names.size();
        for (int i = 0; same && i < found.size(); ++i)
            same = previous.positions.contains(found.at(i));
        if (same) {
            listing.names = previous.names;
            listing.positions = previous.positions;
            return listing;
        }
    }

    sortByName(found, folder.sorting());
    orderAsWorkspace(found, listing.folderPath);
    listing.names = found;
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

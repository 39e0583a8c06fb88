#include "loader/NxFolderListing.h"

#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QCollator>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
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
// list: no hidden entries, no links to nothing.
QStringList entriesOf(const QDir& folder)
{
    QStringList names;
    const QByteArray path = NxRawName::encode(folder.absolutePath());
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return names;
    const QDir::Filters filter = folder.filter() == QDir::NoFilter ? QDir::AllEntries : folder.filter();
    QList<QRegularExpression> patterns;
    const QRegularExpression::PatternOptions options = (filter & QDir::CaseSensitive)
        ? QRegularExpression::NoPatternOption
        : QRegularExpression::CaseInsensitiveOption;
    for (const QString& pattern : folder.nameFilters()) {
        patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern), options);
    }
    const int descriptor = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (bytes.startsWith('.') && !(filter & QDir::Hidden))
            continue;
        if (bytes == "." || bytes == "..")
            continue;
        const QString name = NxRawName::decode(bytes);
        const QString matched = NxRawName::valid(name);
        bool wanted = patterns.isEmpty();
        for (int i = 0; !wanted && i < patterns.size(); ++i)
            wanted = patterns.at(i).match(matched).hasMatch();
        if (!wanted)
            continue;
        struct stat st;
        if (::fstatat(descriptor, entry->d_name, &st, 0) != 0)
            continue; // gone meanwhile, or a link to nothing
        const bool take = S_ISDIR(st.st_mode) ? bool(filter & QDir::Dirs) : bool(filter & QDir::Files);
        if (take)
            names << name;
    }
    ::closedir(dir);
    return names;
}

// In the order QDir's sorting by name gives.
void sortByName(QStringList& names, QDir::SortFlags sorting)
{
    if ((sorting & QDir::SortByMask) == QDir::Unsorted)
        return;
    const bool ignoreCase = sorting & QDir::IgnoreCase;
    if (sorting & QDir::LocaleAware) {
        QCollator collator;
        if (ignoreCase)
            collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(names.begin(), names.end(),
                  [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    } else {
        const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        std::sort(names.begin(), names.end(),
                  [cs](const QString& a, const QString& b) { return a.compare(b, cs) < 0; });
    }
    if (sorting & QDir::Reversed)
        std::reverse(names.begin(), names.end());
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

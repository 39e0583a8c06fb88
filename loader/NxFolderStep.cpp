#include "loader/NxFolderStep.h"

#include "loader/NxFolderListing.h"
#include "loader/NxNeighbourGuess.h"
#include "nxcore/NxRawFile.h"

#include <QDir>

namespace mrk {

namespace {

using Decision = NxFolderStep::Decision;

// QFileInfo caches what it once saw; the file on disk may have gone since.
bool existsNow(const QFileInfo& info)
{
    return NxRawFile::exists(info.absoluteFilePath());
}

Decision decided(Decision::Kind kind, const QFileInfo& target = QFileInfo(), int index = 0)
{
    Decision d;
    d.kind = kind;
    d.target = target;
    d.index = index;
    return d;
}

} // namespace

Decision NxFolderStep::relative(const QFileInfo& start, int number, const NxFolderListing& listing, bool afterScan)
{
    const QString folder = start.absolutePath();
    if (!listing.isOf(folder)) {
        // A step never waits for the listing of a large folder where the
        // names tell the way; the listing follows in the background.
        const QFileInfo guessed = number == 0 && existsNow(start) ? start : NxNeighbourGuess::of(start, number);
        if (guessed.filePath().isEmpty())
            return decided(Decision::WaitForList);
        Decision d = decided(Decision::Show, guessed);
        d.listNow = true;
        return d;
    }
    const bool current = afterScan || listing.unchangedOnDisk();
    // Where the start stands in a listing made before it was deleted says nothing.
    if (!current && !existsNow(start))
        return decided(Decision::WaitForList);
    int index = listing.indexOf(start.fileName());
    if (index < 0)
        index = listing.size();
    index += number;
    if (index < 0 || index >= listing.size()) {
        // Files may have come since the listing: look again before saying so.
        return decided(current ? Decision::PastTheEnd : Decision::WaitForList, QFileInfo(), index);
    }
    const QFileInfo target(QDir(folder).absoluteFilePath(listing.at(index)));
    // A file gone since the listing is not stepped onto.
    if (!current && !existsNow(target))
        return decided(Decision::WaitForList);
    Decision d = decided(Decision::Show, target, index);
    d.listSoon = !current;
    return d;
}

Decision NxFolderStep::absolute(const QString& folder, int index, const NxFolderListing& listing, bool afterScan)
{
    if (!listing.isOf(folder) || (!afterScan && !listing.unchangedOnDisk()))
        return decided(Decision::WaitForList);
    if (index == -1)
        index = listing.size() - 1;
    if (index < 0 || index >= listing.size())
        return decided(Decision::PastTheEnd, QFileInfo(), index);
    return decided(Decision::Show, QFileInfo(QDir(folder).absoluteFilePath(listing.at(index))), index);
}

Decision NxFolderStep::firstOf(const QString& folder, const NxFolderListing& listing, bool afterScan)
{
    // The user chose this folder now: list it now.
    if (!afterScan || !listing.isOf(folder))
        return decided(Decision::WaitForList);
    if (listing.size() == 0)
        return decided(Decision::NoImages);
    return decided(Decision::Show, QFileInfo(QDir(folder).absoluteFilePath(listing.at(0))), 0);
}

} // namespace mrk

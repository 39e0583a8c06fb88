/*
 * Derives a neighbour's name by counting, then probes the disk for the few names that could make
 * it wrong. Any doubt gives an empty QFileInfo, so the caller has to be ready to fall back on the
 * folder's listing.
 */
#include "loader/NxNeighbourGuess.h"

#include "loader/NxImageLoader.h"
#include "loader/NxNameFilter.h"
#include "loader/NxNumberedName.h"
#include "nxcore/NxRawFile.h"

#include <QDir>

namespace mrk {

QFileInfo NxNeighbourGuess::of(const QFileInfo& start, int step)
{
    if (step != 1 && step != -1)
        return QFileInfo();
    static const NxNameFilter images(NxImageLoader::fileFilters, false);
    const QString name = start.fileName();
    const QString guess = NxNumberedName::neighbour(name, step);
    if (guess.isEmpty() || guess.startsWith(QLatin1Char('.')) || !images.matches(guess))
        return QFileInfo();
    const QDir folder = start.absoluteDir();
    const NxRawFile::Info target = NxRawFile::info(folder.absoluteFilePath(guess));
    if (!target.exists || !target.file || !NxRawFile::exists(start.absoluteFilePath()))
        return QFileInfo();
    auto present = [&folder](const QString& entry) { return NxRawFile::exists(folder.absoluteFilePath(entry)); };
    // The lower of the two names is extended in either direction: between page-5.png and
    // page-6.png, page-50.png would sort in the middle.
    if (present(NxNumberedName::extended(step > 0 ? name : guess)))
        return QFileInfo();
    for (const QString& page : {name, guess}) {
        const QString base = page.left(page.lastIndexOf(QLatin1Char('.')));
        for (const QString& pattern : NxImageLoader::fileFilters) {
            // mid(1) drops the star, so page-5 is tried with each known suffix; page-5.png beside
            // page-5.jpg leaves the order to the listing.
            const QString other = base + pattern.mid(1);
            if (other != page && present(other))
                return QFileInfo();
        }
    }
    return QFileInfo(folder.absoluteFilePath(guess));
}

} // namespace mrk

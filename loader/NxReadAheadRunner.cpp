#include "loader/NxReadAheadRunner.h"

#include "loader/NxListingRunner.h"
#include "loader/NxNeighbourGuess.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <utility>

namespace mrk {

namespace {

// Two A3 pages at 600 dpi, 7016 x 9921 pixels of four bytes each, with room to spare.
constexpr int kDefaultCacheMb = 560;

} // namespace

NxReadAheadRunner::NxReadAheadRunner(NxReadAhead* readAhead, NxPageJobs* jobs, NxListingRunner* lister,
                                     int priority, Hooks hooks)
    : readAhead(readAhead)
    , jobs(jobs)
    , lister(lister)
    , priority(priority)
    , hooks(std::move(hooks))
{
}

void NxReadAheadRunner::schedule(qint64 budget)
{
    readAhead->setBudget(budget);
    if (hooks.pageOnItsWay() || readAhead->shown().isEmpty()) {
        readAhead->forget();
        return;
    }

    const QFileInfo shown(readAhead->shown());
    const QString folder = shown.absolutePath();
    const NxFolderListing& listing = lister->listing();
    QStringList neighbours;
    if (!listing.isOf(folder)) {
        // The neighbours are known once the folder is listed and this comes
        // back then; the names of a numbered series may tell them before.
        lister->refresh(folder);
        for (int step : {1, -1}) {
            const QFileInfo guessed = NxNeighbourGuess::of(shown, step);
            if (!guessed.filePath().isEmpty())
                neighbours << guessed.absoluteFilePath();
        }
    } else {
        const int index = listing.indexOf(shown.fileName());
        if (index >= 0) {
            for (int i : {index + 1, index - 1}) {
                if (i >= 0 && i < listing.size())
                    neighbours << QDir(folder).absoluteFilePath(listing.at(i));
            }
        }
    }
    readAhead->plan(neighbours, hooks.needsExtra);
    resume();
}

void NxReadAheadRunner::resume()
{
    // The page asked for goes first.
    if (readAhead->running || hooks.pageOnItsWay())
        return;

    NxReadAhead::Job job;
    const bool found = readAhead->takeNext(
        [this](const QString& path) { return jobs->decoding(path) || jobs->reading(path); }, hooks.needsExtra,
        [this](const QString& path) { return !hooks.extraBlocked(QFileInfo(path)); }, &job);
    if (!found)
        return;

    readAhead->running = true;
    const QString path = job.path;
    const bool wantImage = job.decodeImage;
    NxPageJobs::ExtraReader read;
    if (job.readExtra)
        read = hooks.extraReader(QFileInfo(path));
    const bool hasRead = bool(read);
    jobs->prepare(path, wantImage, job.allowance, std::move(read), priority,
                  [this, path, wantImage, hasRead](const NxImageDecode::Result& decoded, std::shared_ptr<NxPageExtra> extra) {
                      // Running until both parts are taken in: the next job
                      // must not take up this page again meanwhile.
                      if (wantImage)
                          hooks.imageDone(path, decoded);
                      if (hasRead)
                          hooks.extraDone(path, std::move(extra));
                      readAhead->running = false;
                      resume();
                      hooks.settle();
                  });
}

qint64 NxReadAheadRunner::budgetSetting()
{
    const QSettings settings;
    bool ok = false;
    const qint64 cacheMb = settings.value("NxImageLoader/cacheMB", kDefaultCacheMb).toLongLong(&ok);
    return ok ? qMax<qint64>(cacheMb, 0) * 1024 * 1024 : qint64(kDefaultCacheMb) * 1024 * 1024;
}

} // namespace mrk

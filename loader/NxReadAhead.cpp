/*
 * Works with two lists of neighbours: planned stays whole and tells the cache which pages to keep,
 * while queue shrinks as takeNext hands out jobs. plan fills both and forget empties both. A page
 * is checked against the cache again when it is taken, since its entry may have changed after
 * planning.
 */
#include "loader/NxReadAhead.h"

namespace mrk {

void NxReadAhead::forget()
{
    queue.clear();
    planned.clear();
    pages.trim(shownPath, planned);
}

void NxReadAhead::plan(const QStringList& neighbours, const ExtraCheck& needsExtra)
{
    planned = neighbours;
    queue.clear();
    pages.trim(shownPath, planned);
    // A budget of zero or less leaves queue empty, so takeNext finds nothing to do, extra parts
    // included.
    if (pages.getBudget() <= 0)
        return;
    for (const QString& path : planned) {
        if (lacks(path, needsExtra))
            queue << path;
    }
}

bool NxReadAhead::lacks(const QString& path, const ExtraCheck& needsExtra)
{
    NxPageCache::Entry* entry = pages.find(path);
    const bool haveImage = entry && !entry->image.isNull();
    return !haveImage || needsExtra(path, entry);
}

bool NxReadAhead::takeNext(const std::function<bool(const QString&)>& busy, const ExtraCheck& needsExtra,
                           const std::function<bool(const QString&)>& canReadExtra, Job* job)
{
    while (!queue.isEmpty()) {
        const QString path = queue.takeFirst();
        if (busy(path) || !lacks(path, needsExtra))
            continue;
        NxPageCache::Entry* entry = pages.find(path);
        const bool wantImage = !(entry && !entry->image.isNull());
        const bool wantExtra = needsExtra(path, entry) && canReadExtra(path);
        // Room for this page beside the one shown and the neighbours before it.
        const QStringList before = planned.mid(0, planned.indexOf(path));
        const qint64 allowance = pages.room(shownPath, before);
        // Having no room rules out the image only: a page that still needs its extra part makes a
        // job without decoding.
        const bool decodeImage = wantImage && allowance > 0;
        if (!decodeImage && !wantExtra)
            continue;
        job->path = path;
        job->decodeImage = decodeImage;
        job->allowance = allowance;
        job->readExtra = wantExtra;
        return true;
    }
    return false;
}

void NxReadAhead::keepBudget(const QString& requested)
{
    QStringList keep = planned;
    if (!requested.isEmpty())
        keep << requested;
    pages.trim(shownPath, keep);
}

} // namespace mrk

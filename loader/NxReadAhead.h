#pragma once

#include "loader/NxPageCache.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mrk {

// Reading ahead: the page cache, the page on screen and the neighbours to
// prepare while the user looks at it, in the order they are prepared. It
// decides what to prepare next and keeps the cache within its budget; the
// loader runs the work. Loader thread only.
class NxReadAhead
{
public:
    // Whether the page at path still needs its extra part read, given its
    // cache entry (null for none).
    using ExtraCheck = std::function<bool(const QString& path, const NxPageCache::Entry* entry)>;

    struct Job {
        QString path;
        bool decodeImage = false;
        qint64 allowance = 0;   // bytes the decoded image may take
        bool readExtra = false;
    };

    NxPageCache& cache() { return pages; }
    void setBudget(qint64 bytes) { pages.setBudget(bytes); }

    // The page on screen, absolute; empty for none.
    QString shown() const { return shownPath; }
    void setShown(const QString& path) { shownPath = path; }
    QStringList neighbours() const { return planned; }

    // Forgets what was planned and drops what does not fit beside the page shown.
    void forget();
    // Plans preparing neighbours (next first) of the page shown: those that
    // lack their image or, by needsExtra, their extra part.
    void plan(const QStringList& neighbours, const ExtraCheck& needsExtra);
    // Drops the rest of the plan (a page is asked for; it goes first).
    void clearQueue() { queue.clear(); }
    // Whether neighbours are still to prepare.
    bool pending() const { return !queue.isEmpty(); }

    // The next neighbour to prepare, taken off the plan; false when none is
    // left. busy: a path whose image or extra part is being worked on.
    // canReadExtra: the extra part of that page may be read now.
    bool takeNext(const std::function<bool(const QString&)>& busy, const ExtraCheck& needsExtra,
                  const std::function<bool(const QString&)>& canReadExtra, Job* job);

    // A page prepared ahead takes the place of pages further away at once:
    // the next plan comes with the next step, and until then the cache
    // would hold more than its budget. requested: the page asked for, kept.
    void keepBudget(const QString& requested);

    // A job is under way (one at a time, beside the page asked for).
    bool running = false;

private:
    bool lacks(const QString& path, const ExtraCheck& needsExtra);

    NxPageCache pages;
    QString shownPath;
    QStringList planned;   // next, previous
    QStringList queue;     // of planned, still to prepare
};

} // namespace mrk

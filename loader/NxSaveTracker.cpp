/*
 * Counts saves per path under one mutex; end lowers only pending, so a changed generation reveals
 * a save even after it was written.
 */
#include "loader/NxSaveTracker.h"

#include <QMutexLocker>

namespace mrk {

void NxSaveTracker::begin(const QString& path)
{
    QMutexLocker locker(&lock);
    State& s = states[path];
    ++s.pending;
    ++s.generation;
}

void NxSaveTracker::end(const QString& path)
{
    QMutexLocker locker(&lock);
    auto it = states.find(path);
    if (it != states.end() && it->pending > 0)
        --it->pending;
}

NxSaveTracker::State NxSaveTracker::state(const QString& path) const
{
    QMutexLocker locker(&lock);
    // Returns a copy, zeros for an unknown path.
    return states.value(path);
}

} // namespace mrk

/*
 * Lets other threads sleep on one condition until the loader thread reports a change; both flags
 * change together under the mutex.
 */
#include "loader/NxLoaderIdle.h"

#include <QMutexLocker>

namespace mrk {

void NxLoaderIdle::set(bool nowIdle, bool nowLoading)
{
    QMutexLocker locker(&mutex);
    if (nowIdle != idle || nowLoading != loading) {
        idle = nowIdle;
        loading = nowLoading;
        changed.wakeAll();
    }
}

void NxLoaderIdle::waitUntilIdle()
{
    QMutexLocker locker(&mutex);
    // One condition serves both flags, so a wake may concern only loading.
    while (!idle)
        changed.wait(&mutex);
}

void NxLoaderIdle::waitWhileLoading(QDeadlineTimer deadline)
{
    QMutexLocker locker(&mutex);
    while (loading) {
        if (!changed.wait(&mutex, deadline))
            return;
    }
}

} // namespace mrk

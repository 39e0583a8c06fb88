#include "loader/NxRequestHook.h"

#include "loader/NxPageJobs.h"

#include <QMutexLocker>

#include <utility>

namespace mrk {

void NxRequestHook::set(PageHook newHook)
{
    QMutexLocker locker(&mutex);
    hook = std::move(newHook);
}

quint64 NxRequestHook::start(const QFileInfo& image, NxPageJobs& jobs, int priority,
                             std::function<void(quint64 token)> done)
{
    PageHook run;
    {
        QMutexLocker locker(&mutex);
        run = hook;
    }
    if (!run)
        return 0;
    // Results come back queued, so the caller has the number before done runs.
    const quint64 token = ++tokens;
    jobs.run([run, image]() { run(image); }, priority, [token, done = std::move(done)]() { done(token); });
    return token;
}

} // namespace mrk

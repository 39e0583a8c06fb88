/*
 * Keeps one process-wide hook that set replaces and run calls.
 */
#include "loader/NxWorkHook.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace mrk {

namespace {

struct Installed {
    QMutex mutex;   // guards hook
    NxWorkHook::Hook hook;
};

Installed& installed()
{
    static Installed one;
    return one;
}

} // namespace

void NxWorkHook::set(Hook hook)
{
    QMutexLocker locker(&installed().mutex);
    installed().hook = std::move(hook);
}

void NxWorkHook::run(const QString& work, const QString& path)
{
    Hook hook;
    {
        QMutexLocker locker(&installed().mutex);
        // Calling a copy outside the lock lets a blocking hook hold up only its own thread, not
        // set or other workers.
        hook = installed().hook;
    }
    if (hook)
        hook(work, path);
}

} // namespace mrk

#pragma once

#include <QFileInfo>
#include <QMutex>

#include <functional>

namespace mrk {

class NxPageJobs;

// The work done for every page asked for (the annotation view takes the
// page's lock there), run in a worker beside the page's decode, so that the
// interface thread never waits for the disk. Set from any thread, started
// in the loader thread.
class NxRequestHook
{
public:
    using PageHook = std::function<void(const QFileInfo& image)>;

    // An empty hook removes it.
    void set(PageHook newHook);
    // Runs the hook for image in jobs; done follows in the loader thread
    // with the number this returns, 0 when no hook is set (done never runs).
    quint64 start(const QFileInfo& image, NxPageJobs& jobs, int priority, std::function<void(quint64 token)> done);

private:
    QMutex mutex;        // guards hook
    PageHook hook;
    quint64 tokens = 0;  // numbers the runs started (loader thread)
};

} // namespace mrk

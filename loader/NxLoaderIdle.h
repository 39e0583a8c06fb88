#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

namespace mrk {

// The loader thread's state as other threads wait for it: idle (nothing
// queued, running or waiting) and loading (the newest request's page is
// being decoded, read or its folder listed).
class NxLoaderIdle
{
public:
    // Loader thread: the state after its latest step.
    void set(bool idle, bool loading);
    // Other threads: block until idle, or while loading until deadline.
    void waitUntilIdle();
    void waitWhileLoading(QDeadlineTimer deadline);

private:
    QMutex mutex; // guards idle and loading
    QWaitCondition changed;
    bool idle = true;
    bool loading = false;
};

} // namespace mrk

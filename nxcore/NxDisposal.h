#pragma once

#include <QRunnable>

#include <type_traits>
#include <utility>

namespace mrk {

// Lets large values (a decoded page of hundreds of megabytes, a page model of
// ten thousand regions) die in a background thread, so that whoever drops
// them — the interface thread above all — does not wait while their memory
// is handed back. Values go in the order they were given.
class NxDisposal
{
public:
    // Destroys value in the background thread. The value must be safe to
    // destroy in another thread (implicitly shared Qt values are).
    template <typename T>
    static void later(T&& value)
    {
        post(new Holder<std::decay_t<T>>(std::forward<T>(value)));
    }

private:
    template <typename T>
    struct Holder : QRunnable {
        explicit Holder(T&& v) : value(std::move(v)) {}
        explicit Holder(const T& v) : value(v) {}
        void run() override { T gone = std::move(value); }
        T value;
    };
    // Takes the runnable over; it runs and is deleted in the background thread.
    static void post(QRunnable* task);
};

} // namespace mrk

#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

namespace mrk {
class NxImageLoader;
}

// What the responsiveness benchmark measures with: the interface thread's
// stalls, the arrival of pages, and the process's memory.
namespace bench {

// The longest time the interface thread's event loop went without running a
// timer that asks to run every millisecond: how long the window was frozen.
class StallMeter : public QObject
{
public:
    StallMeter();
    void start();
    // Milliseconds.
    double stop();

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

// Counts the loader's title updates (the last signal of every page shown)
// and the moment each arrived in the interface thread.
class TitleWatch : public QObject
{
public:
    explicit TitleWatch(mrk::NxImageLoader *loader);
    // Runs the event loop until count titles have arrived; false after timeoutMs.
    bool waitFor(int count, int timeoutMs = 120000);
    int count() const { return titles; }
    // Nanoseconds on clock() when the last title arrived.
    qint64 lastAt() const { return lastArrival; }
    QString lastTitle() const { return last; }
    const QElapsedTimer &clock() const { return timer; }

private:
    QElapsedTimer timer;
    QEventLoop *waiting = nullptr;   // the loop of a running waitFor
    int target = 0;
    int titles = 0;
    qint64 lastArrival = 0;
    QString last;
};

// Runs the event loop for ms milliseconds.
void spin(int ms);

// Runs the event loop until this process's own threads are idle (less than
// a twentieth of a core over a tenth of a second), at most most milliseconds:
// a load abandoned by one part of the benchmark goes on decoding for a while
// and would slow what the next part times.
void settle(int most = 5000);

double median(QVector<double> values);

// Resident and peak resident memory of this process in bytes, from /proc.
qint64 residentBytes();
qint64 peakResidentBytes();

} // namespace bench

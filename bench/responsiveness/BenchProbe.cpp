/*
 * Times stalls and page arrivals by running Qt event loops in the calling thread, so timers and
 * loader signals are still handled during a wait. The stall meter keeps the longest gap between
 * timer ticks, while the title watch counts signals and ends its nested loop once a target is
 * reached. Idle detection repeats short spins and compares processor time around each, and memory
 * figures come from the Linux process status file.
 */
#include "BenchProbe.h"

#include "loader/NxImageLoader.h"

#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <ctime>

namespace bench {

StallMeter::StallMeter()
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [this]() {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
}

void StallMeter::start()
{
    longest = 0;
    clock.start();
    last = 0;
    timer.start();
}

double StallMeter::stop()
{
    timer.stop();
    const qint64 now = clock.nsecsElapsed();
    // A freeze that lasts until stop() has had no tick to record it, so the gap still open is
    // counted here.
    longest = std::max(longest, now - last);
    return longest / 1e6;
}

TitleWatch::TitleWatch(mrk::NxImageLoader *loader)
{
    timer.start();
    connect(loader, &mrk::NxImageLoader::updateTitleSignal, this, [this](const QString &title, const QString &attr) {
        lastArrival = timer.nsecsElapsed();
        last = title + attr;
        ++titles;
        if (waiting && titles >= target)
            waiting->quit();
    });
}

bool TitleWatch::waitFor(int count, int timeoutMs)
{
    // The count is a total since construction, so titles that arrived before this call satisfy it
    // at once.
    if (titles >= count)
        return true;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    waiting = &loop;
    target = count;
    loop.exec();
    waiting = nullptr;
    return titles >= count;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void settle(int most)
{
    QElapsedTimer waited;
    waited.start();
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    while (waited.elapsed() < most) {
        const double before = cpuMs();
        spin(100);
        // Processor time sums all threads of the process. The limit is tested only between spins,
        // so the wait can overrun it by about 100 ms.
        if (cpuMs() - before < 5)
            return;
    }
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    // Sorted values 1, 2, 4, 10 give (2 + 4) / 2 = 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

qint64 statusField(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            // The kernel reports kB: "VmRSS: 2048 kB" splits into three parts and yields 2048 *
            // 1024 = 2097152 bytes.
            if (parts.size() >= 2)
                return parts[1].toLongLong() * 1024;
        }
    }
    return -1;
}

} // namespace

qint64 residentBytes()
{
    return statusField("VmRSS:");
}

qint64 peakResidentBytes()
{
    return statusField("VmHWM:");
}

} // namespace bench

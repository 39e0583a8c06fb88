#include "nxcore/NxTimer.h"

#include "nxcore/NxStringify.h"

#include <chrono>
#include <cmath>

NxTimer::NxTimer()
    : start(now()), last(start)
{
}

int32_t NxTimer::now()
{
    // Fixed on first use, so that a timer made while static objects are still
    // being built does not read an unset reference point.
    static const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - processStart;
    // Wraps after about 24 days; the difference then turns negative, which
    // stringifyTime shows like any short time.
    return int32_t(uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

std::string NxTimer::getTotal()
{
    last = now();
    return stringifyTime(double(int64_t(last) - int64_t(start)) / 1000.0);
}

std::string NxTimer::stringifyTime(double seconds)
{
    const double x = seconds;
    if (x < 1)
        return " " + stringify(x * 1000) + " ms";
    if (x < 60)
        return " " + stringify(x) + " sec";
    if (x < 3600) {
        const double m = std::floor(x / 60);
        return " " + stringify(m) + " min " + stringify(x - 60 * m, 0) + " sec";
    }
    const double h = std::floor(x / 3600);
    return " " + stringify(h) + " hours " + stringify((x - 3600 * h) / 60, 0) + " min";
}

std::ostream& NxTimer::put(std::ostream& stream)
{
    return stream << getTotal();
}

std::ostream& operator<<(std::ostream& stream, NxTimer& timer)
{
    return timer.put(stream);
}

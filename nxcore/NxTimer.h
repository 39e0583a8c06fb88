#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// Wall-clock stopwatch that reports elapsed time in human units
// (" 500 ms", " 2.5 sec", " 2 min 5 sec", " 1 hours 30 min").
class NxTimer
{
public:
    NxTimer();
    virtual ~NxTimer() = default;

    // Elapsed time since construction as text; records the reading in last.
    std::string getTotal();
    // The formatting rule alone; the text always starts with one space.
    static std::string stringifyTime(double seconds);

    // Writes getTotal() into the stream.
    virtual std::ostream& put(std::ostream& stream);

protected:
    // Milliseconds since the process started.
    static int32_t now();

    int32_t start;  // milliseconds since process start, at construction
    int32_t last;   // latest reading in milliseconds
};

std::ostream& operator<<(std::ostream& stream, NxTimer& timer);

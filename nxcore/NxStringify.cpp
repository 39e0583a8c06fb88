#include "nxcore/NxStringify.h"

#include "nxcore/NxException.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

namespace {

template <typename T>
std::string streamed(T value)
{
    std::ostringstream stream;
    stream << value;
    if (stream.fail())
        throw NxCastException("Sorry, I could not cast it to a string", __LINE__, __FILE__);
    return stream.str();
}

std::string rounded(double value, double decimals)
{
    const double r = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode, i.e. halves go to the even
    // neighbour: 12.5 becomes 12.
    const double n = std::nearbyint(value * r);
    // Whole numbers are held as a 32-bit int; beyond that range (or for nan)
    // the conversion would be undefined, so the double itself is kept.
    if (n >= double(std::numeric_limits<int32_t>::min())
        && n <= double(std::numeric_limits<int32_t>::max()))
        return streamed(double(int32_t(n)) / r);
    return streamed(n / r);
}

} // namespace

std::string stringify(int value)
{
    return streamed(value);
}

std::string stringify(unsigned int value)
{
    return streamed(value);
}

std::string stringify(float value)
{
    return streamed(value);
}

std::string stringify(double value)
{
    return streamed(value);
}

std::string stringify(float value, double decimals)
{
    return rounded(double(value), decimals);
}

std::string stringify(double value, double decimals)
{
    return rounded(value, decimals);
}

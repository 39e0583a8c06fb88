/*
 * Discards diagnostics: printDebug ignores its arguments and the stream has no buffer.
 */
#include "nxcore/NxDebugStream.h"

void printDebug(int, const char*, ...)
{
}

NxDebugStream::NxDebugStream()
    : std::ostream(nullptr)
{
}

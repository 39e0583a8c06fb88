#pragma once

#include <ostream>

// printf-style diagnostics with a verbosity level (1 geometry warnings,
// 2 loading progress, 5 directory traces). Deliberately silent.
void printDebug(int level, const char* format, ...);

// Diagnostic streams without a destination: they carry no buffer, so anything
// written into them only sets the stream's bad state and is dropped. That also
// makes them safe to share between threads.
class NxDebugStream : public std::ostream
{
public:
    NxDebugStream();
};

class NxInfoStream : public NxDebugStream
{
};

class NxWarningStream : public NxDebugStream
{
};

class NxModuleStream : public NxDebugStream
{
};

// One set per source file that includes this header.
static NxDebugStream nxDebug;
static NxInfoStream nxInfo;
static NxWarningStream nxWarning;
static NxModuleStream nxModule;

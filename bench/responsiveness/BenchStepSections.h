#pragma once

// The parts of the responsiveness benchmark about stepping through pages:
// each prints its lines and notes its goals, and returns 0, or the exit
// code of the benchmark when its inputs cannot be made.
namespace bench {

class BenchRun;

// Start to first paint of the sample page, against a minimal Qt program.
int measureStartUp(BenchRun &run);
// Next page with nothing prepared ahead, against decoding the same image.
int measureNextPage(BenchRun &run);
// Next page after a pause on a page never shown before, read-ahead on.
int measurePausedStep(BenchRun &run);
// The first step in a folder of 100,000 entries, against one of 100.
int measureFolder(BenchRun &run);
// The longest stalls of the interface, against an idle event loop.
int measureStalls(BenchRun &run);

} // namespace bench

#pragma once

// The parts of the responsiveness benchmark about one page's ground truth
// and the memory of a walk: each prints its lines and notes its goals, and
// returns 0, or the exit code of the benchmark when its inputs cannot be made
// or read.
namespace bench {

class BenchRun;

// Reading ground truth of 1,000 to 50,000 words, against decoding the page.
int measureReading(BenchRun &run);
// Painting regions and moving the mouse over them, against the bare page.
int measurePainting(BenchRun &run);
// Saving a changed page, against reading the same file.
int measureSaves(BenchRun &run);
// The export benchmark's figures, passed on when it is built.
int measureExport(BenchRun &run);
// Memory over a walk of A3 pages, against a page's decoded size.
int measureMemory(BenchRun &run);

} // namespace bench

#pragma once

namespace mrk {

// How the process's memory allocator is set up for a page viewer.
namespace NxAllocator {

// Call first in main(), before any thread starts.
//
// Pages are decoded in worker threads and let go in others. With an
// allocator arena per thread, the buffer of the page left behind goes back
// to the arena of the thread that decoded it, and the next decode, in
// another worker, gets memory the kernel must fault in page by page again:
// about 3 ms for an A4 greyscale scan, a tenth of its decode. One arena
// hands that buffer to the next decode warm. (Buffers larger than the
// allocator's mapping threshold, such as A3 colour pages, are mapped and
// unmapped either way; their memory is returned as before.)
void configure();

} // namespace NxAllocator

} // namespace mrk

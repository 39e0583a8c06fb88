#include "nxcore/NxAllocator.h"

// Any C library header says which library it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mrk {

void NxAllocator::configure()
{
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    // Threads keep their small-object caches; only the arena is shared.
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace mrk

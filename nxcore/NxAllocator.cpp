#include "nxcore/NxAllocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mrk {

void NxAllocator::configure()
{
#if defined(__GLIBC__)
    // Threads keep their small-object caches; only the arena is shared.
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace mrk

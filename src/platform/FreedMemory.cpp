#include "platform/FreedMemory.h"

#include <QPixmapCache>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void returnToSystem() {
    // Icons and previews are drawn again on demand.
    QPixmapCache::clear();
    returnHeapToSystem();
}

void returnHeapToSystem() {
#if defined(__GLIBC__)
    // glibc keeps freed blocks for reuse, and returns only the top of the main heap by itself;
    // this trims every arena, the worker threads' too.
    malloc_trim(0);
#endif
}

}  // namespace FreedMemory

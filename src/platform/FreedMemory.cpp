#include "platform/FreedMemory.h"

#include <QPixmapCache>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void returnToSystem() {
    // Icons and previews are drawn again on demand.
    QPixmapCache::clear();
#if defined(__GLIBC__)
    // glibc keeps freed blocks for reuse, and returns only the top of the main heap by itself.
    malloc_trim(0);
#endif
}

}  // namespace FreedMemory

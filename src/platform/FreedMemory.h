#pragma once

// Memory that the application no longer uses but still holds: Qt's caches of drawn pixmaps, and
// the heap the allocator keeps after a free for later allocations.
namespace FreedMemory {

// Empties the pixmap cache and hands the free heap back to the system. For after a large release
// (the history cleared); a later allocation asks the system again.
void returnToSystem();

// Hands the free heap of every thread back to the system, the pixmap cache left as it is: safe on
// any thread. For after a large transient use (a preview's decoder).
void returnHeapToSystem();

}  // namespace FreedMemory

#pragma once
// How the program's heap hands memory back to the system.

namespace korvana {

// Large blocks (pictures, window buffers) get mappings of their own, given back when they are
// freed; without this the allocator, once it has freed one, keeps later ones in its heap.
void keepLargeBlocksApart();
// Gives the system the heap's free pages back: a start leaves holes of short-lived buffers.
void releaseFreeHeapPages();

}  // namespace korvana

// The C runtime's heap in the simulation. Each block carries guard bytes
// before and after the bytes its caller asked for, checked whenever the block
// is freed, so a buffer shorter than a call was told it is shows up in the
// plain unit tests and not only under a sanitizer. A damaged guard, or a free
// of a block this heap did not hand out (or already took back), ends the
// process with a message, as the Windows heap ends a process whose heap it
// finds corrupted.
#pragma once

#include <cstddef>

namespace sim {

struct Machine;

// A block of `size` bytes, entered in the machine's ledger; null when the
// host has no memory for it.
void* heap_allocate(std::size_t size);
// Checks the block's guards and takes it off the ledger; the block is
// released, or kept until reset() when `kept` (its free was made to fail).
// A null block is nothing to free.
void heap_free(void* block, bool kept);
// Releases the blocks kept by failed frees.
void release_kept_blocks(Machine& m);

}  // namespace sim

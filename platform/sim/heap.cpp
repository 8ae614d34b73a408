#include "platform/sim/heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sim/machine.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZOZUDU_SIM_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOZUDU_SIM_HEAP_ASAN 1
#endif
#endif
#ifdef ZOZUDU_SIM_HEAP_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace sim {

namespace {

// As wide as the host's malloc alignment, so the caller's bytes keep it.
constexpr std::size_t guard_size = 16;
constexpr unsigned char guard_byte = 0xFD;

// Under AddressSanitizer the guards are poisoned too, so that a stray write
// is reported where it happens, with its stack, rather than at the free.
void seal(unsigned char* guard) {
#ifdef ZOZUDU_SIM_HEAP_ASAN
  ASAN_POISON_MEMORY_REGION(guard, guard_size);
#else
  (void)guard;
#endif
}
void unseal(unsigned char* guard) {
#ifdef ZOZUDU_SIM_HEAP_ASAN
  ASAN_UNPOISON_MEMORY_REGION(guard, guard_size);
#else
  (void)guard;
#endif
}

[[noreturn]] void heap_corrupted(const char* what, std::size_t size = 0) {
  if (size) {
    std::fprintf(stderr, "simulated heap: %s of %zu bytes\n", what, size);
  } else {
    std::fprintf(stderr, "simulated heap: %s\n", what);
  }
  std::fflush(stderr);
  std::abort();
}

bool intact(const unsigned char* guard) {
  for (std::size_t i = 0; i < guard_size; ++i) {
    if (guard[i] != guard_byte) return false;
  }
  return true;
}

}  // namespace

void* heap_allocate(std::size_t size) {
  std::lock_guard<std::recursive_mutex> hold(machine_lock());
  if (size > static_cast<std::size_t>(-1) - 2 * guard_size) return nullptr;
  auto* base = static_cast<unsigned char*>(std::malloc(size + 2 * guard_size));
  if (!base) return nullptr;
  unsigned char* block = base + guard_size;
  std::memset(base, guard_byte, guard_size);
  std::memset(block + size, guard_byte, guard_size);
  seal(base);
  seal(block + size);
  machine().runtime_blocks[block] = size;
  return block;
}

void heap_free(void* block, bool kept) {
  std::lock_guard<std::recursive_mutex> hold(machine_lock());
  if (!block) return;
  Machine& m = machine();
  auto entry = m.runtime_blocks.find(block);
  if (entry == m.runtime_blocks.end()) {
    heap_corrupted("free of a block it did not hand out, or took back before");
  }
  std::size_t size = entry->second;
  m.runtime_blocks.erase(entry);
  auto* bytes = static_cast<unsigned char*>(block);
  unsigned char* base = bytes - guard_size;
  unseal(base);
  unseal(bytes + size);
  if (!intact(base)) heap_corrupted("bytes written before the start of a block", size);
  if (!intact(bytes + size)) heap_corrupted("bytes written past the end of a block", size);
  if (kept) {
    m.kept_blocks.push_back(base);
  } else {
    std::free(base);
  }
}

void release_kept_blocks(Machine& m) {
  for (void* base : m.kept_blocks) std::free(base);
  m.kept_blocks.clear();
}

}  // namespace sim

// The fuzz targets' allocation of arrays: the large blocks of a run (its readers', writers' and console's buffers)
// are kept for the next run, so that a run over a short input costs no fresh pages.
//
// The address sanitizer gives every large block fresh pages and marks the whole of it in its shadow twice, when it
// is allocated and when it is freed; a program run allocates several MiB of them. Here a large array that is
// deleted stays allocated, poisoned while nobody holds it (a stale use of it is reported), and the next array of
// the same size takes it back.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Smaller arrays come from the sanitizer's own free lists, which it reuses.
constexpr std::size_t large = std::size_t{1} << 17;

struct KeptBlock {
  void* block;
  std::size_t size;
};

// No destructor: the blocks kept when the process ends stay reachable, and the leak check finds none.
KeptBlock kept[16];

void* allocate(std::size_t n) {
  if (n >= large) {
    for (KeptBlock& k : kept) {
      if (k.block != nullptr && k.size == n) {
        void* block = k.block;
        k.block = nullptr;
        ASAN_UNPOISON_MEMORY_REGION(block, n);
        return block;
      }
    }
  }
  return std::malloc(n == 0 ? 1 : n);
}

void release(void* block) {
  if (block == nullptr) return;
  const std::size_t n = __sanitizer_get_allocated_size(block);
  if (n >= large) {
    for (KeptBlock& k : kept) {
      if (k.block == nullptr) {
        ASAN_POISON_MEMORY_REGION(block, n);
        k = {block, n};
        return;
      }
    }
  }
  std::free(block);
}

}  // namespace

void* operator new[](std::size_t n) {
  void* block = allocate(n);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

#include "core/object_pool.h"

#include <array>
#include <mutex>
#include <new>

#include "platform/large_blocks.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

namespace ObjectPool {
namespace {

// Every block starts on a cache line, so a component's first fields and each pin's hot line
// are one line each.
constexpr std::size_t Granule = 64;
constexpr std::size_t LargestPooled = 4096;    // bigger blocks come from the heap
constexpr std::size_t ChunkSize = 1 << 20;

struct TFreeBlock {
  TFreeBlock* Next;
};

struct TPool {
  std::mutex Lock;
  std::byte* Next = nullptr;
  std::byte* End = nullptr;
  std::array<TFreeBlock*, LargestPooled / Granule + 1> FreeLists{};
};

TPool& Pool() {
  // Never destroyed: objects owned by static lists may be freed after it would have been.
  static TPool* pool = new TPool;
  return *pool;
}

std::size_t Rounded(std::size_t size) { return (size + Granule - 1) / Granule * Granule; }

}  // namespace

// Under AddressSanitizer or valgrind every block comes from the heap, so a use after free is
// still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Pooling = false;
#else
constexpr bool Pooling = true;
#endif
#else
constexpr bool Pooling = true;
#endif

static bool UsePool() {
  static const bool use = Pooling && !RUNNING_ON_VALGRIND;
  return use;
}

void* Allocate(std::size_t size) {
  const std::size_t rounded = Rounded(size == 0 ? 1 : size);
  if (!UsePool() || rounded > LargestPooled)
    return ::operator new(rounded, std::align_val_t{Granule});
  TPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.Lock);
  TFreeBlock*& head = pool.FreeLists[rounded / Granule];
  if (head) {
    TFreeBlock* block = head;
    head = block->Next;
    return block;
  }
  if (std::size_t(pool.End - pool.Next) < rounded) {
    // Chunks live as long as the program, like the pool.
    pool.Next = static_cast<std::byte*>(::operator new(ChunkSize, std::align_val_t{Granule}));
    pool.End = pool.Next + ChunkSize;
  }
  void* block = pool.Next;
  pool.Next += rounded;
  return block;
}

void Reserve(std::size_t bytes) {
  if (!UsePool()) return;
  TPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.Lock);
  if (std::size_t(pool.End - pool.Next) >= bytes) return;
  // What is left of the current chunk stays unused; the piece lives as long as the program.
  pool.Next = static_cast<std::byte*>(AllocateLargeBlock(bytes));
  pool.End = pool.Next + bytes;
}

void Free(void* block, std::size_t size) {
  if (!block) return;
  const std::size_t rounded = Rounded(size == 0 ? 1 : size);
  if (!UsePool() || rounded > LargestPooled) {
    ::operator delete(block, std::align_val_t{Granule});
    return;
  }
  TPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.Lock);
  auto* freed = static_cast<TFreeBlock*>(block);
  freed->Next = pool.FreeLists[rounded / Granule];
  pool.FreeLists[rounded / Granule] = freed;
}

}  // namespace ObjectPool

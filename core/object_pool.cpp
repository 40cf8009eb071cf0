#include "core/object_pool.h"

#include <array>
#include <mutex>
#include <new>

#include "platform/large_blocks.h"

namespace ObjectPool {
namespace {

// A component's blocks start on a cache line, so that its first fields are one line; pin
// arrays are multiples of a 32-byte pin and lie back to back.
constexpr std::size_t ComponentGranule = 64;
constexpr std::size_t PinGranule = 32;
constexpr std::size_t LargestPooled = 4096;    // bigger blocks come from the heap
constexpr std::size_t ChunkSize = 1 << 20;
constexpr std::size_t ChunkAlignment = 64;

struct TFreeBlock {
  TFreeBlock* Next;
};

struct TPool {
  explicit TPool(std::size_t granule) : Granule(granule) {}
  const std::size_t Granule;
  std::mutex Lock;
  std::byte* Next = nullptr;
  std::byte* End = nullptr;
  std::array<TFreeBlock*, LargestPooled / PinGranule + 1> FreeLists{};

  std::size_t Rounded(std::size_t size) const {
    return (size == 0 ? Granule : (size + Granule - 1) / Granule * Granule);
  }
};

// Never destroyed: objects owned by static lists may be freed after they would have been.
TPool& ComponentPool() {
  static TPool* pool = new TPool(ComponentGranule);
  return *pool;
}

TPool& PinPool() {
  static TPool* pool = new TPool(PinGranule);
  return *pool;
}

}  // namespace

// Under AddressSanitizer or valgrind every block comes from the heap, so a use after free is
// still caught.
static bool UsePool() {
  static const bool use = !HeapIsChecked();
  return use;
}

static void* AllocateFrom(TPool& pool, std::size_t size) {
  const std::size_t rounded = pool.Rounded(size);
  if (!UsePool() || rounded > LargestPooled)
    return ::operator new(rounded, std::align_val_t{ChunkAlignment});
  std::lock_guard<std::mutex> guard(pool.Lock);
  TFreeBlock*& head = pool.FreeLists[rounded / pool.Granule];
  if (head) {
    TFreeBlock* block = head;
    head = block->Next;
    return block;
  }
  if (std::size_t(pool.End - pool.Next) < rounded) {
    // Chunks live as long as the program, like the pool.
    pool.Next =
        static_cast<std::byte*>(::operator new(ChunkSize, std::align_val_t{ChunkAlignment}));
    pool.End = pool.Next + ChunkSize;
  }
  void* block = pool.Next;
  pool.Next += rounded;
  return block;
}

static void ReserveIn(TPool& pool, std::size_t bytes) {
  // A small read fits the ordinary chunks; a large block for it would leave most of it unused.
  if (!UsePool() || bytes < ChunkSize) return;
  std::lock_guard<std::mutex> guard(pool.Lock);
  if (std::size_t(pool.End - pool.Next) >= bytes) return;
  // What is left of the current chunk stays unused; the piece lives as long as the program.
  pool.Next = static_cast<std::byte*>(AllocateLargeBlock(bytes));
  pool.End = pool.Next + bytes;
}

static void FreeTo(TPool& pool, void* block, std::size_t size) {
  if (!block) return;
  const std::size_t rounded = pool.Rounded(size);
  if (!UsePool() || rounded > LargestPooled) {
    ::operator delete(block, std::align_val_t{ChunkAlignment});
    return;
  }
  std::lock_guard<std::mutex> guard(pool.Lock);
  auto* freed = static_cast<TFreeBlock*>(block);
  freed->Next = pool.FreeLists[rounded / pool.Granule];
  pool.FreeLists[rounded / pool.Granule] = freed;
}

void* Allocate(std::size_t size) { return AllocateFrom(ComponentPool(), size); }

void Free(void* block, std::size_t size) { FreeTo(ComponentPool(), block, size); }

void* AllocatePins(std::size_t size) { return AllocateFrom(PinPool(), size); }

void FreePins(void* block, std::size_t size) { FreeTo(PinPool(), block, size); }

void Reserve(std::size_t componentBytes, std::size_t pinBytes) {
  ReserveIn(ComponentPool(), componentBytes);
  ReserveIn(PinPool(), pinBytes);
}

}  // namespace ObjectPool

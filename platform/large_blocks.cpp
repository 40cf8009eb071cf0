/*
 * Allocates blocks aligned to 2 MiB and rounded up to whole multiples of it, asks the kernel to
 * back them with transparent huge pages, and reports whether a heap checker watches the process.
 */
#include "platform/large_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

}  // namespace

void AdviseHugePages(void* begin, std::size_t bytes) {
  // from rounds the start up and to rounds the end down, so only whole huge pages inside the range
  // are advised, and a short range gets none.
  const auto from = (reinterpret_cast<std::uintptr_t>(begin) + HugePage - 1) / HugePage * HugePage;
  const auto to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / HugePage * HugePage;
  // Only a hint: without huge pages the block works all the same.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* AllocateLargeBlock(std::size_t bytes) {
  // Rounded so that the size is a multiple of the alignment, as aligned_alloc needs; 3 MiB becomes
  // 4 MiB.
  const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
  void* block = std::aligned_alloc(HugePage, rounded);
  // Failure throws like operator new instead of returning null.
  if (!block) throw std::bad_alloc();
  AdviseHugePages(block, rounded);
  return block;
}

bool HeapIsChecked() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  // Asked once and then kept.
  static const bool valgrind = RUNNING_ON_VALGRIND;
  return valgrind;
}

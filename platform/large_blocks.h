#pragma once
// Large blocks of memory that the program fills soon after taking them: the objects of a
// project being read, a file's bytes, the lists of a wire rebuild. Where the system offers huge
// pages on request they back such a block, so that filling it takes one page fault per 2 MB
// instead of one per 4 KB (on a virtual machine a fault costs microseconds).
#include <cstddef>

// Asks for huge pages for the whole 2 MB pages inside the range; pages already touched stay
// as they are.
void AdviseHugePages(void* begin, std::size_t bytes);

// A block of at least `bytes`, aligned to 2 MB and advised as above; released with std::free.
void* AllocateLargeBlock(std::size_t bytes);

// True under AddressSanitizer or valgrind: blocks a program hands out again from its own pools
// would hide a use after free there, so such pools take every object from the heap instead.
bool HeapIsChecked();

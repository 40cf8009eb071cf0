#pragma once
// Memory for components and their pins. A cycle steps every component in run-list order and
// touches the component and its pins; taken from one growing block in the order they are
// created (the order a project is read), they lie next to each other in the order the cycle
// visits them, so a large circuit streams through the cache instead of missing on every pin.
// Freed blocks are kept per size and handed out again; nothing is returned to the system.
#include <cstddef>

namespace ObjectPool {

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size);
// Makes room for blocks of `bytes` in all to come from one piece, in huge pages where the
// system has them: a read knows how many objects it is about to make.
void Reserve(std::size_t bytes);

}  // namespace ObjectPool

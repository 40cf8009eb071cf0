#pragma once
// Memory for components and for the pin arrays of their sides. A cycle steps every component
// in run-list order and touches the component's first cache line and its pins; taken from
// growing blocks in the order they are created (the order a project is read), components lie
// next to each other in the order the cycle visits them, and so do their pins, each kind in
// a pool of its own so that neither spreads the other. Freed blocks are kept per size and
// handed out again; nothing is returned to the system.
#include <cstddef>

namespace ObjectPool {

// A block that starts on a cache line.
void* Allocate(std::size_t size);
void Free(void* block, std::size_t size);

// A block for a pin array, on a 32-byte boundary, from the pins' own pool.
void* AllocatePins(std::size_t size);
void FreePins(void* block, std::size_t size);

// Makes room for component blocks of `componentBytes` in all, and pin arrays of `pinBytes`, to
// come from one piece each, in huge pages where the system has them: a read knows how many
// objects it is about to make.
void Reserve(std::size_t componentBytes, std::size_t pinBytes);

}  // namespace ObjectPool

// Counts the bytes the process holds on the heap, by standing in for malloc
// and friends; glibc routes its own allocations (stdio streams among them)
// through the stand-ins too.
#pragma once

#include <cstddef>

namespace heap {

std::size_t inUse();
// Starts a new high-water mark at the current use, and reads it.
void resetPeak();
std::size_t peak();

}  // namespace heap

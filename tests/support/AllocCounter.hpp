// Counts every operator new of the test program while counting is on: steady frames must
// allocate nothing. Linking this replaces the program's global operator new and delete.
#pragma once

#include <atomic>

namespace ot::test {

extern std::atomic<long> allocations;
extern std::atomic<bool> countingAllocations;

}  // namespace ot::test

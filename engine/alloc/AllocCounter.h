#pragma once
// Counts every allocation of the program: linking ws_alloc replaces the global
// operator new (engine/alloc/AllocCounter.cpp). The debug overlay shows the count
// per frame; the benchmarks report allocations per operation with it.
#include <cstdint>

namespace eng {

uint64_t allocationCount();

}  // namespace eng

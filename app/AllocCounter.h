#pragma once
// Counts every allocation of the program (app/AllocCounter.cpp replaces the
// global operator new), for the debug overlay's allocations per frame.
#include <cstdint>

namespace app {

uint64_t allocationCount();

}  // namespace app

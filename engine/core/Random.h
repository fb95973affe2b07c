#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

// Seeded random source (xoshiro128**), identical on every platform.
class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);

    uint32_t nextU32();
    // Integer in [min, max); returns min when max <= min.
    int range(int min, int max);
    // Float in [min, max], both ends included.
    float range(float min, float max);
    // Float in [0, 1].
    float value();
    // Point inside the unit sphere.
    Vec3 insideUnitSphere();

private:
    uint32_t s_[4];
};

}  // namespace eng

/*
 * Turns a running clock into smooth, repeatable shake offsets for position and rotation. Each axis
 * reads its own noise channel at the same clock value, and valueNoise sums octaves that blend
 * between hashed lattice values. Reading an offset changes nothing; only advance moves the clock.
 */
#include "engine/graphics/CameraNoise.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeInfo.h"

namespace eng {

void CameraNoise::describe(TypeBuilder<CameraNoise>& b) {
    b.field("amplitudeGain", &CameraNoise::amplitudeGain, eng::atLeast(0))
        .field("frequencyGain", &CameraNoise::frequencyGain, eng::atLeast(0))
        .caption("Profile")
        .field("positionAmplitude", &CameraNoise::positionAmplitude, eng::atLeast(0))
        .field("rotationAmplitude", &CameraNoise::rotationAmplitude, eng::atLeast(0))
        .field("frequency", &CameraNoise::frequency, eng::inRange(0, 1000))
        .field("octaves", &CameraNoise::octaves, eng::inRange(0, 8))
        .field("seed", &CameraNoise::seed);
}
WS_COMPONENT_IMPL(CameraNoise)

namespace {

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Value at a whole lattice point, in [-1, 1].
float lattice(uint32_t channel, int64_t i) {
    // Both halves of the 64-bit index go into the hash, so the pattern does not simply repeat
    // after 2^32 points.
    const uint32_t h =
        hash(uint32_t(i) ^ hash(uint32_t(uint64_t(i) >> 32) ^ hash(channel + 0x9e3779b9u)));
    return float(h) / float(0xffffffffu) * 2.0f - 1.0f;
}

float octave(uint32_t channel, double t) {
    // Floor keeps f from going negative: t = -0.25 gives i = -1 and f = 0.75, where a plain cast
    // would give 0 and -0.25.
    const double fl = std::floor(t);
    const auto i = int64_t(fl);
    const float f = float(t - fl);
    const float s = f * f * f * (f * (f * 6 - 15) + 10);  // smooth at the lattice points
    const float a = lattice(channel, i), b = lattice(channel, i + 1);
    return a + (b - a) * s;
}

}  // namespace

float valueNoise(uint32_t channel, double t, int octaves) {
    // At least one octave runs, so the weight divided by at the end is never 0.
    const int n = std::clamp(octaves, 1, 8);
    float sum = 0, weight = 0, w = 1;
    double freq = 1;
    for (int k = 0; k < n; ++k) {
        // Each octave gets its own channel and a shift so that they do not line up.
        sum += w * octave(hash(channel * 8u + uint32_t(k)), t * freq + 17.31 * k);
        weight += w;
        w *= 0.5f;
        freq *= 2;
    }
    // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; dividing by that keeps the result within [-1, 1].
    return sum / weight;
}

void CameraNoise::advance(float dt) {
    // Adding up steps means a changed gain alters the speed from here on without making the noise
    // jump.
    clock_ += double(dt) * double(frequency) * double(frequencyGain);
}

Vec3 CameraNoise::positionOffset() const {
    if (amplitudeGain == 0.0f) return Vec3(0.0f);
    // Each seed owns six channels: seed 2 uses 12 to 14 for position and 15 to 17 for rotation.
    const uint32_t base = uint32_t(seed) * 6u;
    return amplitudeGain * positionAmplitude *
           Vec3(valueNoise(base, clock_, octaves), valueNoise(base + 1, clock_, octaves),
                valueNoise(base + 2, clock_, octaves));
}

Vec3 CameraNoise::rotationOffsetDegrees() const {
    if (amplitudeGain == 0.0f) return Vec3(0.0f);
    const uint32_t base = uint32_t(seed) * 6u + 3u;
    return amplitudeGain * rotationAmplitude *
           Vec3(valueNoise(base, clock_, octaves), valueNoise(base + 1, clock_, octaves),
                valueNoise(base + 2, clock_, octaves));
}

}  // namespace eng

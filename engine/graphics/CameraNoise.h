#pragma once
// The noise stage of a virtual camera: smooth multi-octave value noise on
// position and a little rotation, scaled by the amplitude and frequency
// gains. A gain of 0 gives no offset. The noise runs on its own clock,
// advanced by game time, so the same run always shakes the same way.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class CameraNoise : public Component {
    WS_COMPONENT(CameraNoise)
public:
    float amplitudeGain = 1.0f;
    float frequencyGain = 1.0f;
    // The profile: offsets at gain 1 (units, degrees) and the base frequency.
    Vec3 positionAmplitude{0.06f, 0.06f, 0.03f};
    Vec3 rotationAmplitude{0.4f, 0.4f, 0.2f};
    float frequency = 1.5f;  // cycles per second at frequency gain 1
    int octaves = 3;
    int seed = 0;

    // Offsets in the camera's own axes for the current noise clock.
    Vec3 positionOffset() const;
    Vec3 rotationOffsetDegrees() const;

    // Moves the noise clock by `dt` seconds of game time (scaled by the gains).
    void advance(float dt);
    double clock() const { return clock_; }

    void onAfterFrame() override { advance(deltaTime()); }

private:
    double clock_ = 0;
};

// Smooth value noise in [-1, 1]: `octaves` layers, each twice the frequency
// and half the weight of the one before. The same channel and t always give
// the same value.
float valueNoise(uint32_t channel, double t, int octaves);

}  // namespace eng

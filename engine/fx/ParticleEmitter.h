#pragma once
// ParticleEmitter: a small particle effect. It sends out a burst when it starts
// playing and `rate` particles a second while it plays; each particle flies off
// along `direction` within a cone of `spread` degrees, falls with `gravity`, slows
// with `drag`, and blends its size and colour from start to end over its life.
// Particles live in the world (they stay where they were sent out when the object
// moves) or in the object's own space (they move with it).
//
// The simulation is plain state, stepped in the frame step, so headless runs and
// tests see exactly what a windowed run draws; the renderer draws the particles
// instanced, as small meshes: glowing sparks, silk threads stretched along their
// flight, or soft puffs.
//
// Each emitter draws from its own seeded random source, so effects never shift
// the numbers the game draws from the scene's source.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

namespace eng {

enum class ParticleLook : uint8_t {
    Spark,   // a small glowing ball
    Thread,  // a thin strand stretched along its velocity
    Puff,    // a soft, see-through ball
};
template <>
struct EnumNames<ParticleLook> {
    static const std::vector<std::pair<const char*, ParticleLook>>& get();
};

struct Particle {
    Vec3 position{0.0f};  // world space, or the emitter's own space when local
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float sizeScale = 1.0f;  // per-particle variation of the size
    float spin = 0.0f;       // radians, for the look's orientation
};

class ParticleEmitter : public Component {
    WS_COMPONENT(ParticleEmitter)
public:
    bool playOnAwake = true;
    // How long emission lasts once playing, in seconds; a looping emitter
    // starts over (with a new burst) at the end of each period.
    float duration = 1.0f;
    bool looping = false;
    int burst = 20;     // particles sent out at the start of each period
    float rate = 0.0f;  // particles a second while the period lasts
    // Alive at once; more are not sent out. At most kMaxParticles whatever a file says,
    // since room for them is set aside up front.
    int maxParticles = 200;
    static constexpr int kMaxParticles = 10000;
    float lifetimeMin = 0.8f, lifetimeMax = 1.2f;
    float speedMin = 1.0f, speedMax = 2.0f;
    Vec3 direction{0.0f, 1.0f, 0.0f};  // in the object's own axes
    float spread = 30.0f;              // half-angle of the cone, degrees (180: every way)
    float radius = 0.0f;               // particles start within this sphere
    float sizeStart = 0.1f, sizeEnd = 0.0f;
    float sizeJitter = 0.0f;  // each particle's size scaled by 1 ± this
    Color colorStart{1.0f};
    Color colorEnd{1.0f, 1.0f, 1.0f, 0.0f};
    float gravity = 0.0f;  // units/s², pulling down the world's y
    float drag = 0.0f;     // velocity divided by (1 + drag × dt) each frame
    bool worldSpace = true;
    ParticleLook look = ParticleLook::Spark;
    float stretch = 0.15f;  // threads: length per unit of speed, in seconds
    float emission = 0.6f;  // how much the colour glows unlit
    uint32_t seed = 0;      // 0: taken from the object's instance id

    // Starts (or restarts) emitting: the burst goes out on the next frame step.
    void Play();
    // Stops emitting; particles in flight live out their lives.
    void Stop();
    // Removes every particle at once.
    void Clear();
    // Sends out `count` particles now.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    // Playing, or particles still in flight.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current period.
    float playTime() const { return playTime_; }

    // maxParticles within 0..kMaxParticles.
    int particleCap() const;
    // A particle's size and colour at its age.
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;
    // A particle's position in world space.
    Vec3 worldPositionOf(const Particle& p) const;
    Vec3 worldVelocityOf(const Particle& p) const;

    // Advances by `dt` seconds (the frame step calls it with the frame time).
    void simulate(float dt);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    void spawn(int count);

    std::vector<Particle> particles_;
    Random rng_;
    bool seeded_ = false;
    bool playing_ = false;
    bool burstDue_ = false;
    float playTime_ = 0.0f;
    float rateCarry_ = 0.0f;  // fractional particles owed by the rate
};

}  // namespace eng

/*
 * Runs particle emitters: spawns particles in a cone, ages and moves them each frame, and lists
 * enabled emitters in the scene's FxRegistry. Play and Stop only set flags; simulate, called from
 * onFrame, first advances the particles in flight, then emits the due burst and the share owed by
 * the rate. Both go through spawn, as does Emit, so the cap holds for each. Size, color and
 * world-space values are worked out from a particle on request, not stored.
 */
#include "engine/fx/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/fx/FxRegistry.h"

namespace eng {

const std::vector<std::pair<const char*, ParticleLook>>& EnumNames<ParticleLook>::get() {
    static const std::vector<std::pair<const char*, ParticleLook>> v{
        {"spark", ParticleLook::Spark},
        {"thread", ParticleLook::Thread},
        {"puff", ParticleLook::Puff}};
    return v;
}

// Playing state and live particles are not listed as fields, so copying an emitter field by field
// leaves them out.
void ParticleEmitter::describe(TypeBuilder<ParticleEmitter>& b) {
    b.field("playOnAwake", &ParticleEmitter::playOnAwake);
    b.field("duration", &ParticleEmitter::duration);
    b.field("looping", &ParticleEmitter::looping);
    b.field("burst", &ParticleEmitter::burst);
    b.field("rate", &ParticleEmitter::rate);
    b.field("maxParticles", &ParticleEmitter::maxParticles);
    b.field("lifetimeMin", &ParticleEmitter::lifetimeMin);
    b.field("lifetimeMax", &ParticleEmitter::lifetimeMax);
    b.field("speedMin", &ParticleEmitter::speedMin);
    b.field("speedMax", &ParticleEmitter::speedMax);
    b.field("direction", &ParticleEmitter::direction);
    b.field("spread", &ParticleEmitter::spread);
    b.field("radius", &ParticleEmitter::radius);
    b.field("sizeStart", &ParticleEmitter::sizeStart);
    b.field("sizeEnd", &ParticleEmitter::sizeEnd);
    b.field("sizeJitter", &ParticleEmitter::sizeJitter);
    b.field("colorStart", &ParticleEmitter::colorStart);
    b.field("colorEnd", &ParticleEmitter::colorEnd);
    b.field("gravity", &ParticleEmitter::gravity);
    b.field("drag", &ParticleEmitter::drag);
    b.field("worldSpace", &ParticleEmitter::worldSpace);
    b.field("look", &ParticleEmitter::look);
    b.field("stretch", &ParticleEmitter::stretch);
    b.field("emission", &ParticleEmitter::emission);
    b.field("seed", &ParticleEmitter::seed);
    b.op("Play", &ParticleEmitter::Play);
    b.op("Stop", &ParticleEmitter::Stop);
}
WS_COMPONENT_IMPL(ParticleEmitter)

void FxRegistry::add(ParticleEmitter* e) {
    // One entry per emitter, or particleCount would count its particles twice.
    if (std::find(emitters_.begin(), emitters_.end(), e) == emitters_.end()) emitters_.push_back(e);
}

void FxRegistry::remove(ParticleEmitter* e) {
    auto it = std::find(emitters_.begin(), emitters_.end(), e);
    if (it != emitters_.end()) emitters_.erase(it);
}

size_t FxRegistry::particleCount() const {
    size_t n = 0;
    for (const ParticleEmitter* e : emitters_) n += e->particleCount();
    return n;
}

void ParticleEmitter::onCreate() {
    // Only raises flags; the first burst leaves at the next simulate.
    if (playOnAwake) Play();
}

void ParticleEmitter::onEnable() {
    scene().system<FxRegistry>().add(this);
}

void ParticleEmitter::onDisable() {
    // findSystem, unlike system, does not create a registry just to remove from it.
    if (auto* reg = scene().findSystem<FxRegistry>()) reg->remove(this);
}

void ParticleEmitter::onFrame() {
    simulate(deltaTime());
}

void ParticleEmitter::Play() {
    playing_ = true;
    // The burst waits for simulate, so calling Play twice before a frame still gives one burst.
    burstDue_ = true;
    playTime_ = 0.0f;
    rateCarry_ = 0.0f;
}

void ParticleEmitter::Stop() {
    playing_ = false;
    burstDue_ = false;
}

void ParticleEmitter::Clear() {
    particles_.clear();
}

int ParticleEmitter::particleCap() const {
    return std::clamp(maxParticles, 0, kMaxParticles);
}

// Works on a stopped emitter too, since simulate moves particles whether or not it is playing.
void ParticleEmitter::Emit(int count) {
    spawn(count);
}

float ParticleEmitter::sizeOf(const Particle& p) const {
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return (sizeStart + (sizeEnd - sizeStart) * t) * p.sizeScale;
}

Color ParticleEmitter::colorOf(const Particle& p) const {
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return colorStart + (colorEnd - colorStart) * t;
}

Vec3 ParticleEmitter::worldPositionOf(const Particle& p) const {
    // The flag is read at each call, not kept per particle: changing it reinterprets the positions
    // already in flight.
    return worldSpace ? p.position : object().transformPoint(p.position);
}

Vec3 ParticleEmitter::worldVelocityOf(const Particle& p) const {
    // The zero w leaves out the object's translation, which must not affect a velocity.
    return worldSpace ? p.velocity : Vec3(object().localToWorld() * Vec4(p.velocity, 0.0f));
}

void ParticleEmitter::spawn(int count) {
    if (count <= 0) return;
    if (!seeded_) {
        // Seeded once, at the first spawn. A zero seed takes one from the object's id, so emitters
        // on different objects do not share a sequence.
        rng_.setSeed(seed != 0 ? seed : uint64_t(object().id()) * 2654435761u + 1u);
        seeded_ = true;
    }
    const int cap = particleCap();
    // Room for a full set at once, so steady emission allocates nothing.
    if (particles_.capacity() < size_t(cap)) particles_.reserve(size_t(cap));
    const Object& o = object();
    const Vec3 axisLocal = normalizeOrZero(direction);
    const Vec3 axis = axisLocal == Vec3(0.0f) ? Vec3(0, 1, 0) : axisLocal;
    // Two axes across the cone's axis.
    const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    // The helper is never near parallel to the axis, where the cross product would shrink to zero
    // and could not be normalized.
    const Vec3 side = glm::normalize(glm::cross(helper, axis));
    const Vec3 up = glm::cross(axis, side);
    // The spread is measured from the axis: 0 sends everything along it, 90 fills a half sphere,
    // 180 a full one.
    const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
    const Mat4 toWorld = o.localToWorld();
    for (int k = 0; k < count && particles_.size() < size_t(cap); ++k) {
        Particle p;
        // A direction spread evenly over the cone's cap.
        const float cosT = 1.0f - rng_.value() * (1.0f - cosMax);
        const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        const float phi = rng_.range(0.0f, 6.2831853f);
        const Vec3 dir = axis * cosT + (side * std::cos(phi) + up * std::sin(phi)) * sinT;
        const float speed = rng_.range(speedMin, speedMax);
        const Vec3 offset = radius > 0 ? rng_.insideUnitSphere() * radius : Vec3(0.0f);
        // The floor keeps the lifetime positive even when the range is zero or negative.
        p.lifetime = std::max(rng_.range(lifetimeMin, lifetimeMax), 0.001f);
        p.sizeScale = 1.0f + rng_.range(-sizeJitter, sizeJitter);
        p.spin = rng_.range(0.0f, 6.2831853f);
        if (worldSpace) {
            // Directions keep the object's turn but not its scale.
            p.position = Vec3(toWorld * Vec4(offset, 1.0f));
            p.velocity = o.rotation() * dir * speed;
        } else {
            p.position = offset;
            p.velocity = dir * speed;
        }
        particles_.push_back(p);
    }
}

void ParticleEmitter::simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move what is in flight; the dead ones leave in one pass.
    const Vec3 fall =
        worldSpace ? Vec3(0, -gravity, 0) : Vec3(object().worldToLocal() * Vec4(0, -gravity, 0, 0));
    // Dividing keeps the factor above zero for a long frame: drag 2 over 0.5 s halves the
    // velocity, and no step can reverse it.
    const float slow = drag > 0 ? 1.0f / (1.0f + drag * dt) : 1.0f;
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + fall * dt) * slow;
        p.position += p.velocity * dt;
        // Survivors slide down over the dead in order; kept never passes i, so no unread particle
        // is overwritten.
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    // A stopped emitter gets this far, so its remaining particles fade out normally.
    if (!playing_) return;
    if (burstDue_) {
        burstDue_ = false;
        spawn(burst);
    }
    const float period = std::max(duration, 0.0f);
    float left = dt;
    // Splits the frame at period ends. With a looping period of 1 s, 0.9 s played and a 0.25 s
    // frame, it plays 0.1 s, restarts with a burst, then plays 0.15 s.
    while (playing_ && left > 0) {
        const float step = std::min(left, std::max(period - playTime_, 0.0f));
        if (rate > 0 && step > 0) {
            // Never owe more than a full set, whatever the rate.
            rateCarry_ = std::min(rateCarry_ + rate * step, float(particleCap()));
            // Whole particles go out and the fraction waits: rate 10 over 0.25 s owes 2.5, so 2
            // spawn and 0.5 carries over.
            const int n = int(rateCarry_);
            rateCarry_ -= float(n);
            spawn(n);
        }
        playTime_ += step;
        left -= step;
        // The slack absorbs rounding when the steps add up to just under the period.
        if (playTime_ + 1e-6f >= period) {
            if (looping && period > 0) {
                playTime_ = 0.0f;
                spawn(burst);
            } else {
                // A zero duration ends here at once, even when looping, having emitted only its
                // burst.
                playing_ = false;
            }
        }
        if (step <= 0 && !(looping && period > 0)) break;
    }
}

}  // namespace eng

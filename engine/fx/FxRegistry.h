#pragma once
// The particle emitters live in a scene, kept by their enable and disable hooks so
// that the renderer does not search every component each frame.
#include <vector>

#include "engine/core/Scene.h"

namespace eng {

class ParticleEmitter;

class FxRegistry : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::fx;
    explicit FxRegistry(Scene&) {}
    const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
    void add(ParticleEmitter* e);
    void remove(ParticleEmitter* e);
    // Particles in flight over every emitter.
    size_t particleCount() const;

private:
    std::vector<ParticleEmitter*> emitters_;
};

}  // namespace eng

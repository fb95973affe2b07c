#pragma once
// The physics world of one scene: a Bullet dynamics world stepped once per fixed
// step by the engine loop, the layer table and collision matrix, trigger
// notifications and ray casts.
//
// Each step (PhysicsWorld::physicsStep, after every component's onPhysicsStep):
//   1. edits since the last step are noticed (collider sizes, trigger flags, layers,
//      scale, the kinematic flag) and the affected objects are rebuilt;
//   2. poses go in: kinematic bodies always take their object's transform; dynamic
//      bodies, static colliders and triggers are teleported only if code moved their
//      object since the last sync;
//   3. Bullet advances exactly one step of `dt` (the loop owns the accumulator);
//   4. poses come out: awake dynamic bodies write their world pose back to their object
//      (a body with every rotation lock keeps the rotation code gave it).
// Then afterPhysicsStep() compares each trigger's overlaps with the last step and
// delivers enter, stay and leave.
//
// Cost. Kinematic bodies that stayed put for a step, and static triggers, sleep in
// Bullet (no velocity or bounds worked out each step); pairs with either are still
// tested as if awake, and a kinematic body met by a dynamic one wakes, so the
// simulation is the same. A pair without a dynamic body whose two objects did not move
// since its last test keeps its contacts untested. Ray casts solve boxes, spheres and
// bodies made of them exactly; other shapes go through Bullet's own ray test.
//
// Triggers. An overlap is a real contact (penetration >= 0) between a trigger collider
// and another collider, on layers that collide, where at least one of the two objects
// has a Rigidbody (kinematic or dynamic); two colliders of one object never overlap.
// Each step: enter for a new overlap, stay for one that goes on, leave for one that
// ended, in collider id order. Every component of both objects hears it (the
// trigger's object gets the other collider, the other object the trigger), disabled
// components too, destroyed ones not. A collider that leaves the world (disabled,
// object hidden, destroyed at the end of the frame) ends its overlaps at once, from
// its onDisable, while it still exists; an overlap whose enter was skipped because a
// collider left during the same step's deliveries never gets a leave.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsLayers.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace eng {

class Collider;
class Rigidbody;

struct RayHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    // The collider hit. A raw pointer: valid until the next physics step or the end
    // of the frame, whichever comes first; keep a Ref<Collider> to hold on to it.
    Collider* collider = nullptr;
};

class PhysicsWorld : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::physics;
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene& scene() const { return scene_; }

    // ---- settings ----
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    // Whether ray casts hit trigger colliders.
    bool queriesHitTriggers = true;

    // Layer names and the collision matrix start as the project declares them
    // (PhysicsSettings, engine/physics/PhysicsLayers.h): the engine itself names
    // 0 "Default" and 2 "Ignore Raycast" and lets every pair collide.
    const std::string& layerName(int layer) const;
    void setLayerName(int layer, std::string name);
    // The layer with this name, or -1.
    int layerFromName(std::string_view name) const;
    // A mask of the named layers; unknown names are an error (std::invalid_argument).
    uint32_t layerMask(std::initializer_list<std::string_view> names) const;

    // The layer collision matrix (symmetric). Applies to triggers too.
    bool layersCollide(int a, int b) const;
    void setLayerCollision(int a, int b, bool collide);
    // The layers that layer `layer` collides with, one bit per layer.
    uint32_t collisionMask(int layer) const;

    // ---- queries ----
    // The closest hit along the ray within maxDistance, against colliders on the layers
    // of `layerMask`; triggers count if queriesHitTriggers. `dir` need not be unit
    // length; a zero direction hits nothing. A ray starting inside a collider does not
    // hit that collider. Queries see colliders added since the last step; transforms
    // moved by code since the last step are seen after syncTransforms() or the next step.
    std::optional<RayHit> raycast(Vec3 origin, Vec3 dir,
                                  float maxDistance = std::numeric_limits<float>::infinity(),
                                  uint32_t layerMask = kDefaultRaycastLayers);
    // Every collider along the ray, nearest first, one hit per collider, into `out`
    // (cleared first; its storage is reused, so a steady caller allocates nothing).
    // Returns the number of hits.
    size_t raycastAll(Vec3 origin, Vec3 dir, std::vector<RayHit>& out,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = kDefaultRaycastLayers);
    // Pushes pending edits and code-moved transforms into the world now.
    void syncTransforms();

    // ---- figures and access for tests and tools ----
    size_t objectCount() const;  // scene objects with physics
    size_t bulletObjectCount() const;
    size_t triggerPairCount() const { return pairs_.size(); }
    btDiscreteDynamicsWorld& bullet();
    // The Bullet body of `rb` (edits applied first), or null if it has none.
    btRigidBody* bulletBody(const Rigidbody& rb);

    // ---- the loop ----
    void physicsStep(float dt) override;
    void afterPhysicsStep() override;

    // ---- registration, by the components themselves ----
    void addCollider(Collider& c);
    void removeCollider(Collider& c);  // delivers pending trigger leaves at once
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    // Rebuilds the object's physics now (after a kinematic switch, say).
    void rebuild(Object& o);

    struct Impl;

private:
    struct Pair {
        uint32_t trigger;  // collider ids; `trigger` is a trigger collider
        uint32_t other;
        bool operator==(const Pair&) const = default;
        bool operator<(const Pair& p) const {
            return trigger != p.trigger ? trigger < p.trigger : other < p.other;
        }
    };
    enum class Event { Enter, Stay, Leave };
    void deliver(const Pair& p, Event e);
    void deliverTo(Object& o, const Pair& p, uint32_t otherId, Event e);
    bool pairCurrent(const Pair& p) const;
    bool tearingDown() const;

    Scene& scene_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    PhysicsLayers layers_;
    std::unique_ptr<Impl> impl_;
    std::vector<Pair> pairs_;  // overlaps after the last step, sorted
    std::vector<Pair> found_;  // scratch
    // Scratch lists kept between steps, so a steady step allocates nothing.
    std::vector<Pair> oldPairs_;
    std::vector<std::pair<Pair, Event>> events_;
    std::vector<uint32_t> deliverIds_;  // a stack: a delivery may start another
};

}  // namespace eng

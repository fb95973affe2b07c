#pragma once
// Rigidbody: makes the collider(s) on its own object one moving body. Several
// colliders form a compound shape; the object's lossy scale scales them. Dynamic
// bodies are moved by the simulation and write their pose back to their object;
// kinematic bodies follow their object's transform (tweens, parents, code).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class PhysicsWorld;

enum class ForceMode {
    Force,           // newtons, over the next step
    Acceleration,    // like Force, ignoring the mass
    Impulse,         // at once: velocity change = impulse / mass
    VelocityChange,  // at once, ignoring the mass
};
template <>
struct EnumNames<ForceMode> {
    static const std::vector<std::pair<const char*, ForceMode>>& get();
};

class Rigidbody : public Component {
    WS_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;  // at least 0.0001
    // Linear and angular drag: each step the velocity is divided by (1 + drag * step).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // Rotation locks about the world axes (walkers lock all three).
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    // Velocities; zero for a body not in the world.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);  // ignored by kinematic bodies
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    // Switches between kinematic and dynamic at once (a body turned dynamic starts at
    // rest, then forces and impulses apply to it).
    void setKinematic(bool on);
    bool isSleeping() const;
    void wakeUp();

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // An explosion push, as an impulse by default:
    //   r = distance from `centre` to the body's origin; a body farther than `radius`
    //   gets nothing (radius <= 0: no limit and no fall-off);
    //   strength falls off linearly, strength * (1 - r / radius), to 0 at the radius;
    //   direction = from (centre - up * upwardsModifier) to the body's origin, so a
    //   positive modifier tilts the push upwards (straight up if the body sits there).
    // Kinematic bodies are not moved.
    void addExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Impulse);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    bool registered_ = false;
};

}  // namespace eng

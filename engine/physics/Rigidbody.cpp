/*
 * Bridges a component to its Bullet body: the component holds the settings and a registered_ flag,
 * while live motion is read from and written to the body. Each motion call fetches the body anew
 * through bodyOf, which yields null outside the world, so reads then fall back to zero or false
 * and writes do nothing. Writers also leave kinematic bodies alone, and wake a sleeping body after
 * changing its motion.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

// The table is built on the first call and lives until exit, so the returned reference stays
// valid.
const std::vector<std::pair<const char*, ForceMode>>& EnumNames<ForceMode>::get() {
    static const std::vector<std::pair<const char*, ForceMode>> names{
        {"Force", ForceMode::Force},
        {"Acceleration", ForceMode::Acceleration},
        {"Impulse", ForceMode::Impulse},
        {"VelocityChange", ForceMode::VelocityChange}};
    return names;
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& b) {
    b.field("mass", &Rigidbody::mass, eng::above(0, 1000000))
        .field("drag", &Rigidbody::drag, eng::inRange(0, 1000000))
        .field("angularDrag", &Rigidbody::angularDrag, eng::inRange(0, 1000000))
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ);
}
WS_COMPONENT_IMPL(Rigidbody)

void Rigidbody::onCreate() {
    world_ = &scene().system<PhysicsWorld>();
}

void Rigidbody::onEnable() {
    // Covers an enable that comes before onCreate has looked up the world.
    if (!world_) world_ = &scene().system<PhysicsWorld>();
    registered_ = true;
    world_->addBody(*this);
}

void Rigidbody::onDisable() {
    // The flag makes a second disable, or one without an enable, harmless: removeBody runs once
    // per registration.
    if (!registered_) return;
    registered_ = false;
    world_->removeBody(*this);
}

namespace {
// The Bullet body when this one is in the world (pending edits applied first).
btRigidBody* bodyOf(PhysicsWorld* w, const Rigidbody& rb, bool registered) {
    return w && registered ? w->bulletBody(rb) : nullptr;
}

// After a velocity was set. An awake body keeps its own sleep clock, which Bullet
// restarts whenever the body moves faster than its sleep thresholds; a sleeping one
// wakes for a speed that would keep it awake. So a standing spider whose resting
// speed (a few hundred-millionths of a m/s) is read and written back every step can
// fall asleep, as it would if nobody wrote it.
void wakeFor(btRigidBody& b) {
    if (b.isActive()) return;
    if (b.getLinearVelocity().length() >= b.getLinearSleepingThreshold() ||
        b.getAngularVelocity().length() >= b.getAngularSleepingThreshold())
        b.activate(true);
}

}  // namespace

Vec3 Rigidbody::velocity() const {
    btRigidBody* b = bodyOf(world_, *this, registered_);
    return b ? toGlm(b->getLinearVelocity()) : Vec3(0.0f);
}

void Rigidbody::setVelocity(Vec3 v) {
    btRigidBody* b = bodyOf(world_, *this, registered_);
    if (!b || isKinematic) return;
    b->setLinearVelocity(toBt(v));
    // Must follow the write, because wakeFor reads the new speed back from the body.
    wakeFor(*b);
}

Vec3 Rigidbody::angularVelocity() const {
    btRigidBody* b = bodyOf(world_, *this, registered_);
    return b ? toGlm(b->getAngularVelocity()) : Vec3(0.0f);
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    btRigidBody* b = bodyOf(world_, *this, registered_);
    if (!b || isKinematic) return;
    // The factor scales each axis, so a locked one gets no spin: (1, 2, 3) with factor (0, 1, 0)
    // becomes (0, 2, 0).
    b->setAngularVelocity(toBt(w) * b->getAngularFactor());
    wakeFor(*b);
}

void Rigidbody::setKinematic(bool on) {
    isKinematic = on;
    // An unregistered body has nothing to rebuild, so only the flag changes.
    if (registered_) world_->rebuild(object());
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = bodyOf(world_, *this, registered_);
    return b && !b->isActive();
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = bodyOf(world_, *this, registered_)) b->activate(true);
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    btRigidBody* b = bodyOf(world_, *this, registered_);
    if (!b || isKinematic) return;
    const btVector3 v = toBt(f);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(v);
            break;
        case ForceMode::Acceleration:
            // Dividing by the inverse mass multiplies by the mass: acceleration 3 on mass 2
            // (inverse 0.5) gives force 6, and Bullet's own division brings back 3.
            b->applyCentralForce(v / b->getInvMass());
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(v);
            break;
        case ForceMode::VelocityChange:
            // Written straight to the velocity, so the linear factor that applyCentralImpulse
            // applies by itself has to be applied here.
            b->setLinearVelocity(b->getLinearVelocity() + v * b->getLinearFactor());
            break;
    }
    // Bullet does not wake a body for a force, and a sleeping one would not move. Unlike wakeFor,
    // this ignores how small the push is.
    b->activate(true);
}

void Rigidbody::addExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    btRigidBody* b = bodyOf(world_, *this, registered_);
    if (!b || isKinematic) return;
    const Vec3 p = toGlm(b->getCenterOfMassPosition());
    const float r = glm::length(p - centre);
    float scale = 1.0f;
    if (radius > 0) {
        if (r > radius) return;
        // With radius 10 and distance 4 the scale is 0.6, so strength 50 pushes with 30.
        scale = 1.0f - r / radius;
    }
    // Only the direction uses the lowered centre; the fall-off above keeps the real distance.
    Vec3 dir = normalizeOrZero(p - (centre - Vec3(0, upwardsModifier, 0)));
    if (dir == Vec3(0.0f)) dir = Vec3(0, 1, 0);
    addForce(dir * (strength * scale), mode);
}

}  // namespace eng

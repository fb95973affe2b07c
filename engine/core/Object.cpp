/*
 * Works out a scene object's activation and placement on demand and keeps the answers until a
 * number shows they are old. Activation is checked against the scene's tree version, world
 * matrices and rotations against one transform clock shared by all objects. A setter stamps only
 * its own object through moved(); descendants notice at their next read by walking up their
 * parents. Edits to the tree or to activation call treeChanged before propagateActivation compares
 * the old shown state with the new one and runs the hooks.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Scene.h"

namespace eng {

Object::~Object() = default;

bool Object::activeInHierarchy() const {
    // Cached until the tree changes: every hook call of a frame asks.
    const uint64_t v = scene_->treeVersion();
    if (shownVersion_ == v) return shownCached_;
    bool shown = true;
    for (const Object* o = this; o; o = o->parent_)
        if (!o->activeSelf_ || o->dormant_) {
            shown = false;
            break;
        }
    shownCached_ = shown;
    shownVersion_ = v;
    return shown;
}

void Object::setActive(bool on) {
    if (activeSelf_ == on) return;
    // Read before the flag changes, since propagateActivation can't recover the old state
    // afterwards.
    bool was = activeInHierarchy();
    activeSelf_ = on;
    scene_->treeChanged();
    propagateActivation(was);
}

// Runs enable or disable hooks on the subtree when its shown state changed.
void Object::propagateActivation(bool wasActive) {
    bool now = activeInHierarchy();
    // Under a hidden parent both states are false, so flipping the object's own flag runs no
    // hooks.
    if (now == wasActive || dormant_) return;
    std::vector<Object*> stack{this};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o != this && !o->activeSelf_) continue;  // stays hidden either way
        // By index with the size reread, because a hook may add components and reallocate the
        // vector; the component itself stays put behind its unique_ptr.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (now)
                scene_->enableIfLive(c);
            else
                scene_->disableHook(c);
        }
        // Pushed in reverse so that the first child is popped first: with children A and B, all of
        // A's subtree runs before B.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
}

uint64_t Object::transformClock_ = 0;

void Object::writeDeferredPose() const {
    Component* w = poseWriter_;
    poseWriter_ = nullptr;  // the writer's own setters must not come back here
    w->writeDeferredPose();
}

const Mat4& Object::cachedLocal() const {
    // Must precede the dirty test, as a deferred write may be what sets the flag.
    settlePose();
    if (localDirty_) {
        Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
        local_ = glm::scale(m, localScale_);
        localDirty_ = false;
    }
    return local_;
}

const Mat4& Object::cachedWorld() const {
    if (unmovedSince(worldAt_) && worldAt_ != 0) return world_;
    // The parent's world (cached too) times the local one: a chain bent joint by
    // joint recomputes one product a joint, not the whole way up each time.
    world_ = parent_ ? parent_->cachedWorld() * cachedLocal() : cachedLocal();
    // If the clock reads 12 here, a parent that moves next is stamped 13 and this cache goes
    // stale; an unrelated object taking 13 leaves it good.
    worldAt_ = transformClock_;
    return world_;
}

const Mat4& Object::cachedInverse() const {
    if (unmovedSince(inverseAt_) && inverseAt_ != 0) return inverse_;
    inverse_ = glm::inverse(cachedWorld());
    inverseAt_ = transformClock_;
    return inverse_;
}

Vec3 Object::position() const {
    settlePose();
    if (!parent_) return localPosition_;
    return Vec3(parent_->cachedWorld() * Vec4(localPosition_, 1.0f));
}

Quat Object::rotation() const {
    // unmovedSince has to run first: it also settles deferred poses up the chain, and the next
    // line reads localRotation_ directly.
    if (unmovedSince(rotationAt_) && rotationAt_ != 0) return rotation_;
    rotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
    rotationAt_ = transformClock_;
    inverseRotationKept_ = false;
    return rotation_;
}

Quat Object::inverseRotation() const {
    // Called before the flag is tested, because recomputing the rotation clears the flag.
    const Quat r = rotation();
    if (!inverseRotationKept_) {
        inverseRotation_ = glm::inverse(r);
        inverseRotationKept_ = true;
    }
    return inverseRotation_;
}

// Multiplies the scales axis by axis and ignores rotations between the levels.
Vec3 Object::lossyScale() const {
    Vec3 s = localScale_;
    for (const Object* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Object::setPosition(Vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    // Under a parent scaled to nothing every local position maps to the same
    // world point: keep the local one rather than inverting a singular matrix.
    const Mat4& m = parent_->cachedWorld();
    // The determinant is the cube of a uniform scale, so scales below about 0.0001 count as
    // nothing.
    if (std::abs(glm::determinant(m)) < 1e-12f) return;
    setLocalPosition(Vec3(parent_->cachedInverse() * Vec4(p, 1.0f)));
}

void Object::setRotation(Quat q) {
    // A pose still pending would otherwise be written later, over the rotation set here.
    settlePose();
    const Quat r = parent_ ? glm::normalize(parent_->inverseRotation() * q) : glm::normalize(q);
    if (std::memcmp(&r, &localRotation_, sizeof r) == 0) return;
    localRotation_ = r;
    moved();
}

Object* Object::child(std::string_view n) const {
    for (Object* c : children_)
        if (c->name == n) return c;
    return nullptr;
}

// "Body/Head" steps to child Body, then to its child Head. An empty path gives this object, and
// the first of several children with the same name wins.
Object* Object::find(std::string_view path) const {
    const Object* o = this;
    while (!path.empty() && o) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        o = o->child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(o);
}

void Object::setParent(Object* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    bool was = activeInHierarchy();
    // The world placement depends on the old parent, so it is taken before the links change.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    scene_->treeChanged();
    moved();  // the chain of parents changed
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 becomes a local 3; an axis where the
        // parent's scale is 0 takes the world value undivided.
        setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    propagateActivation(was);
}

Component& Object::addComponent(std::unique_ptr<Component> c, bool awaken) {
    Component& ref = *c;
    ref.object_ = this;
    components_.push_back(std::move(c));
    // A remembered miss for this type would otherwise hide the new component from get().
    forgetLookups();
    scene_->treeChanged();
    scene_->registerComponent(ref);
    // The owner link, list entry and registration are all in place before a hook can run; template
    // objects get no hooks.
    if (awaken && !dormant_) {
        scene_->createHook(ref);
        scene_->enableIfLive(ref);
    }
    return ref;
}

void Object::destroy() {
    scene_->destroy(*this);
}

}  // namespace eng

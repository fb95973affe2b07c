#pragma once
// A scene object: name, tag, layer, activation, a transform and components.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class Scene;

class Object {
    // What most frame steps read (activation, the transform clock, deferred
    // poses, the local pose, the cached world rotation) first, close together:
    // a scene has more than a thousand objects.
    Object* parent_ = nullptr;
    Scene* scene_;
    mutable Component* poseWriter_ = nullptr;  // see deferPose
    uint64_t stamp_ = ++transformClock_;
    mutable uint64_t shownVersion_ = 0;  // tree version shownCached_ was read at
    mutable uint64_t worldAt_ = 0;       // 0: never computed
    mutable uint64_t rotationAt_ = 0;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    mutable Quat rotation_{1, 0, 0, 0};
    bool activeSelf_ = true;
    bool dormant_ = false;  // part of a template: no hooks ever run
    bool destroyPending_ = false;
    mutable bool shownCached_ = false;

public:
    static constexpr const char* kKindName = "object";

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    uint32_t id() const { return id_; }
    HandleKey handleKey() const { return handle_.key(); }
    Scene& scene() const { return *scene_; }
    // Made on first use (an event subscription watching this one); dies with it.
    const std::shared_ptr<LifeToken>& lifeToken() const {
        if (!life_) life_ = std::make_shared<LifeToken>(LifeToken{id_});
        return life_;
    }
    Ref<Object> ref() { return Ref<Object>(this); }

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool compareTag(std::string_view t) const { return tag == t; }

    // Activation. Showing runs the enable hooks of the components that become
    // live, inside this call; hiding runs their disable hooks.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    bool isTemplate() const { return dormant_; }
    bool destroyed() const { return destroyPending_; }

    // ---- transform ----
    Vec3 localPosition() const {
        settlePose();
        return localPosition_;
    }
    Quat localRotation() const {
        settlePose();
        return localRotation_;
    }
    Vec3 localScale() const { return localScale_; }
    // Writing the value already held (bit for bit) keeps the cached matrices.
    void setLocalPosition(Vec3 p) {
        settlePose();
        if (std::memcmp(&p, &localPosition_, sizeof p) == 0) return;
        localPosition_ = p;
        moved();
    }
    void setLocalRotation(Quat q) {
        settlePose();
        q = glm::normalize(q);
        if (std::memcmp(&q, &localRotation_, sizeof q) == 0) return;
        localRotation_ = q;
        moved();
    }
    // Both at once, as setLocalPosition then setLocalRotation would leave them,
    // with one tick of the transform clock.
    void setLocalPose(Vec3 p, Quat q) {
        settlePose();
        q = glm::normalize(q);
        const bool samePosition = std::memcmp(&p, &localPosition_, sizeof p) == 0;
        if (samePosition && std::memcmp(&q, &localRotation_, sizeof q) == 0) return;
        localPosition_ = p;
        localRotation_ = q;
        moved();
    }
    void setLocalScale(Vec3 s) {
        if (std::memcmp(&s, &localScale_, sizeof s) == 0) return;
        localScale_ = s;
        moved();
    }

    // The matrices and the world rotation are cached until this object or one
    // of its parents moves; a read only walks up the parents to check.
    Mat4 localMatrix() const { return cachedLocal(); }
    Mat4 localToWorld() const { return cachedWorld(); }
    Mat4 worldToLocal() const { return cachedInverse(); }
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
    Vec3 inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }
    // Moves by `d` along the object's own axes, in world units whatever the
    // parents' scale.
    void translateLocal(Vec3 d) { setPosition(position() + rotation() * d); }
    // Turns about the object's own axis by `degrees`.
    void rotateLocal(Vec3 axis, float degrees) {
        setLocalRotation(localRotation() * glm::angleAxis(glm::radians(degrees), axis));
    }
    void lookAt(Vec3 target, Vec3 up = Vec3(0, 1, 0)) {
        setRotation(lookRotation(target - position(), up));
    }

    // The transform clock: every change of a placement anywhere takes the next
    // number. A component that derives something from placements can read the
    // clock after its work and skip it later while nothing involved moved.
    static uint64_t transformClock() { return transformClock_; }
    // Neither this object nor a parent has moved since the clock read `at`.
    // Deferred poses up the chain are written first (see deferPose).
    bool unmovedSince(uint64_t at) const {
        bool unmoved = true;
        for (const Object* o = this; o; o = o->parent_) {
            o->settlePose();
            unmoved &= o->stamp_ <= at;
        }
        return unmoved;
    }

    // Deferred poses. A component whose writes to this object's local pose only
    // the renderer would read (an Oscillate over objects that are only drawn)
    // may leave the pose unwritten: it keeps what it would write and names
    // itself here. Every read or write of the pose, of this object or through
    // one below it, first has the component write it (writeDeferredPose), so
    // every reader sees what an immediate write would have left. The writer
    // must write (settlePose) before it stops being live.
    void deferPose(Component& writer) {
        if (poseWriter_ != &writer) settlePose();
        poseWriter_ = &writer;
    }
    void settlePose() const {
        if (poseWriter_) writeDeferredPose();
    }
    // A deferred pose waits to be written (for tests: reading it writes it).
    bool posePending() const { return poseWriter_ != nullptr; }

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    Object* child(std::string_view name) const;
    // Re-parents; with keepWorld the world placement stays as it was.
    void setParent(Object* parent, bool keepWorld = true);
    // Finds a descendant by a path of names ("Body/Head").
    Object* find(std::string_view path) const;

    // ---- components ----
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds a component; its creation hook runs inside this call (and its enable
    // hook when the object is shown).
    template <class T, class... A>
    T& add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        c->template useHooksOf<T>();
        T& ref = *c;
        addComponent(std::move(c), true);
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> c, bool awaken);

    // The first live component that is a T. The answer (found or not) is kept
    // per type in a small cache that any change to the object's components
    // clears, so repeated lookups skip the casts.
    template <class T>
    T* get() const {
        const void* key = &LookupKey<T>::key;
        for (const Lookup& l : lookups_)
            if (l.key == key) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found = t;
                    break;
                }
        Lookup& slot = lookups_[nextLookup_++ % kLookups];
        slot.key = key;
        slot.found = static_cast<void*>(found);
        return found;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        getAll<T>(out);
        return out;
    }
    // Appends to a caller-owned buffer (kept between frames, no allocation once grown).
    template <class T>
    void getAll(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // On this object or its descendants, depth first; hidden children are
    // skipped unless asked for.
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = get<T>()) return t;
        for (Object* ch : children_)
            if (T* t = ch->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    // Appends to a caller-owned buffer.
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        collect<T>(out, includeInactive);
    }
    template <class T>
    T* getInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (T* t = o->get<T>()) return t;
        return nullptr;
    }

    void destroy();

private:
    friend class Scene;
    explicit Object(Scene& scene) : scene_(&scene) {}
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        getAll<T>(out);
        for (Object* ch : children_) ch->collect<T>(out, includeInactive);
    }
    void propagateActivation(bool wasActive);

    // Transform caches. Every change of a local placement (or of the parent)
    // takes a new number from one clock; a world cache is good while no
    // object up the chain has a number above the one it was made at.
    static uint64_t transformClock_;
    void moved() {
        stamp_ = ++transformClock_;
        localDirty_ = true;
    }
    void writeDeferredPose() const;
    const Mat4& cachedLocal() const;
    const Mat4& cachedWorld() const;
    const Mat4& cachedInverse() const;
    // glm::inverse(rotation()), kept with the cached world rotation.
    Quat inverseRotation() const;

    // Component lookups by type; see get().
    template <class T>
    struct LookupKey {
        static constexpr char key = 0;
    };
    struct Lookup {
        const void* key = nullptr;
        void* found = nullptr;
    };
    static constexpr unsigned kLookups = 4;
    void forgetLookups() {
        for (Lookup& l : lookups_) l = Lookup{};
    }

    HandleSlot handle_;
    uint32_t id_ = 0;
    mutable std::shared_ptr<LifeToken> life_;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localScale_{1.0f};
    mutable bool localDirty_ = true;
    mutable bool inverseRotationKept_ = false;  // inverseRotation_ is rotation_'s inverse
    mutable Mat4 local_{1.0f};
    mutable Mat4 world_{1.0f};
    mutable uint64_t inverseAt_ = 0;
    mutable Mat4 inverse_{1.0f};
    mutable Quat inverseRotation_{1, 0, 0, 0};
    mutable Lookup lookups_[kLookups];
    mutable uint8_t nextLookup_ = 0;
};

}  // namespace eng

#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

namespace {

enum class Kind : uint8_t { Static, Kinematic, Dynamic };

struct Entry;

// The user pointer of every Bullet object the world adds: who it belongs to.
struct Proxy {
    Collider* collider = nullptr;                      // its one collider...
    const std::vector<Collider*>* children = nullptr;  // ...or a compound's, by child index
    uint32_t objectId = 0;
    Kind kind = Kind::Static;
    bool trigger = false;
    uint64_t movedAt = 0;  // the physics step its Bullet pose last changed in
    Entry* entry = nullptr;

    Collider* colliderAt(int childIndex) const {
        if (collider) return collider;
        if (!children || children->empty()) return nullptr;
        if (childIndex >= 0 && size_t(childIndex) < children->size())
            return (*children)[size_t(childIndex)];
        return children->front();
    }
};

const Proxy* proxyOf(const btCollisionObject* o) {
    return o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr;
}
const Proxy* proxyOf(const btBroadphaseProxy* p) {
    return proxyOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

// A Bullet shape and the triangle data it points into (destroyed after the shape).
struct Shape {
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
};

// A collider with a collision object of its own: a static collider or a trigger.
struct Part {
    Collider* collider = nullptr;
    Shape shape;
    std::unique_ptr<btCollisionObject> object;
    btTransform offset;  // from the object's pose
    Proxy proxy;
};

struct Slot {  // the fields compared every step come first
    Collider* collider;
    Vec3 center;
    bool trigger;
    ShapeDesc desc;
};

// Everything physical about one scene object. The fields read every step come first.
struct Entry {
    Object* object = nullptr;     // valid while a component below is registered
    std::vector<Slot> colliders;  // registered colliders, in registration order
    Rigidbody* body = nullptr;    // registered Rigidbody
    std::unique_ptr<btRigidBody> rb;
    std::vector<Part> parts;
    Vec3 pos{0.0f};  // object pose at the last sync
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1.0f};     // what the shapes were built for
    uint64_t poseAt = 0;  // the transform clock when pos, rot and scale were read
    int layer = 0;
    uint32_t objectId = 0;
    Kind kind = Kind::Static;
    bool dirty = false;
    bool kinematic = false;
    bool allLocked = false;
    bool resting = false;  // a kinematic body put to sleep while it stays put
    uint8_t stillSteps = 0;

    // The rest of what is in the Bullet world.
    std::unique_ptr<btCompoundShape> compound;
    std::vector<Shape> bodyShapes;
    std::vector<Collider*> bodyChildren;
    Proxy bodyProxy;

    // Body settings as applied.
    float mass = -1, drag = -1, angularDrag = -1, dampingStep = -1;
    int gravityState = -1, lockState = -1;

    bool empty() const { return colliders.empty() && !body; }
};

// Reads the world pose; for root objects the local values are the world ones.
void readPose(const Object& o, Vec3& p, Quat& q) {
    if (!o.parent()) {
        p = o.localPosition();
        q = o.localRotation();
    } else {
        p = o.position();
        q = o.rotation();
    }
}
Vec3 readScale(const Object& o) {
    return o.parent() ? o.lossyScale() : o.localScale();
}

int clampLayer(int layer) {
    return layer >= 0 && layer < kLayerCount ? layer : 0;
}

// Unity-style drag (velocity divided by 1 + drag * step each step) as Bullet damping,
// which multiplies the velocity by (1 - damping) ^ step.
float dampingFor(float drag, float step) {
    if (!(drag > 0) || !(step > 0)) return 0.0f;
    double keep = std::pow(1.0 + double(drag) * step, -1.0 / step);
    return float(std::clamp(1.0 - keep, 0.0, 1.0));
}

// A part of a compound body. Bullet drops a part's contacts as soon as the part's
// exact bounds stop touching the other shape's, while a whole shape keeps its
// contacts within the contact threshold: a body resting on a part pushed a hair out
// of the ground fell a full step (4 mm) every second or so and never came to rest.
// A part's bounds reach the threshold further out, so it keeps its contacts as long
// as a whole shape would.
template <class S>
struct CompoundPart final : S {
    using S::S;
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        S::getAabb(t, lo, hi);
        const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold,
                            gContactBreakingThreshold);
        lo -= pad;
        hi += pad;
    }
};

template <class S, class... A>
std::unique_ptr<btCollisionShape> makePrimitive(bool part, A... args) {
    if (part) return std::make_unique<CompoundPart<S>>(args...);
    return std::make_unique<S>(args...);
}

Shape makeShape(const Collider& c, const ShapeDesc& d, Vec3 scale, bool part = false) {
    Shape s;
    Vec3 as = glm::abs(scale);
    constexpr float kMin = 1e-4f;
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            Vec3 half = glm::max(glm::abs(d.size) * 0.5f * as, Vec3(kMin));
            auto box = makePrimitive<btBoxShape>(part, toBt(half));
            float smallest = std::min(half.x, std::min(half.y, half.z));
            box->setMargin(std::min(0.04f, 0.2f * smallest));
            s.shape = std::move(box);
            break;
        }
        case ShapeDesc::Kind::Sphere: {
            float r = std::max(std::abs(d.radius) * std::max(as.x, std::max(as.y, as.z)), kMin);
            s.shape = makePrimitive<btSphereShape>(part, r);
            break;
        }
        case ShapeDesc::Kind::Capsule: {
            int a = int(d.axis);
            float sa = as[a], sr = std::max(as[(a + 1) % 3], as[(a + 2) % 3]);
            float r = std::max(std::abs(d.radius) * sr, kMin);
            float cyl = std::max(0.0f, std::abs(d.height) * sa - 2.0f * r);
            if (d.axis == ShapeAxis::X)
                s.shape = makePrimitive<btCapsuleShapeX>(part, r, cyl);
            else if (d.axis == ShapeAxis::Z)
                s.shape = makePrimitive<btCapsuleShapeZ>(part, r, cyl);
            else
                s.shape = makePrimitive<btCapsuleShape>(part, r, cyl);
            break;
        }
        case ShapeDesc::Kind::Mesh: {
            static_assert(sizeof(int) == 4);
            if (!d.vertices || !d.triangles) break;
            const auto& v = *d.vertices;
            const auto& t = *d.triangles;
            if (auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
                std::string err = mc->validate();
                if (!err.empty())
                    std::fprintf(stderr, "MeshCollider on '%s': %s; bad triangles left out\n",
                                 objectPath(c.object()).c_str(), err.c_str());
            }
            auto mesh = std::make_unique<btTriangleMesh>(true, false);
            int n = 0;
            for (size_t i = 0; i + 2 < t.size(); i += 3) {
                int a = t[i], b = t[i + 1], e = t[i + 2];
                auto ok = [&](int k) { return k >= 0 && size_t(k) < v.size(); };
                if (!ok(a) || !ok(b) || !ok(e)) continue;
                mesh->addTriangle(toBt(v[size_t(a)] * scale), toBt(v[size_t(b)] * scale),
                                  toBt(v[size_t(e)] * scale));
                ++n;
            }
            if (n == 0) break;  // nothing to collide with
            s.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
            s.mesh = std::move(mesh);
            break;
        }
    }
    return s;
}

// Accepts a pair when the layers collide and the pair can matter: two parts of one
// object never pair; a trigger needs a body on either side; solid pairs need a
// dynamic body (kinematic and static shapes do not push each other).
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const Proxy* pa = proxyOf(a);
        const Proxy* pb = proxyOf(b);
        if (!pa || !pb) return true;  // objects added to the Bullet world by hand
        if (pa->objectId == pb->objectId) return false;
        if (pa->trigger || pb->trigger) return pa->kind != Kind::Static || pb->kind != Kind::Static;
        return pa->kind == Kind::Dynamic || pb->kind == Kind::Dynamic;
    }
};

// Ray callback with our layer mask and trigger rule; keeps the closest hit or all.
struct RayCallback : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
    };
    uint32_t mask;
    bool triggers;
    bool all;
    Hit best{};
    std::vector<Hit>* hits;  // every hit, when `all`: the world's scratch list

    RayCallback(uint32_t m, bool t, bool a, std::vector<Hit>* h = nullptr)
        : mask(m), triggers(t), all(a), hits(h) {
        if (hits) hits->clear();
    }

    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!(uint32_t(p->m_collisionFilterGroup) & mask)) return false;
        const Proxy* px = proxyOf(p);
        return px && (triggers || !px->trigger);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // A ray that starts inside a shape does not hit that shape.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Hit h{r.m_collisionObject, child, float(r.m_hitFraction), n};
        if (all) {
            hits->push_back(h);
            return m_closestHitFraction;
        }
        best = h;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Exact ray tests for the shapes probes meet most (boxes, spheres and compounds of
// them), in the shape's own frame: `o` the ray start, `d` its full length (t in 0..1).
// A ray starting inside (or on) the shape does not hit it. Bullet's own test for
// convex shapes is an iterative sweep of a point, many times dearer.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& half, btScalar& t,
            btVector3& n) {
    btScalar lo = -BT_LARGE_FLOAT, hi = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < btScalar(1e-12)) {
            if (btFabs(o[i]) > half[i]) return false;
            continue;
        }
        const btScalar inv = btScalar(1) / d[i];
        btScalar t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > lo) {
            lo = t0;
            axis = i;
            sign = d[i] > 0 ? btScalar(-1) : btScalar(1);
        }
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    if (axis < 0 || lo <= 0) return false;
    t = lo;
    n.setZero();
    n[axis] = sign;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t, btVector3& n) {
    const btScalar c = o.dot(o) - r * r;
    if (c <= 0) return false;
    const btScalar a = d.dot(d), b = o.dot(d);
    if (b >= 0 || a <= 0) return false;  // heading away
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    t = (-b - btSqrt(disc)) / a;
    if (!(t > 0) || t > 1) return false;
    n = (o + d * t) / r;
    return true;
}

bool exactShape(const btCollisionShape* s) {
    const int type = s->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE) return true;
    if (type != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
        const int ct = c->getChildShape(i)->getShapeType();
        if (ct != BOX_SHAPE_PROXYTYPE && ct != SPHERE_SHAPE_PROXYTYPE) return false;
    }
    return true;
}

// Walks the broadphase along a ray the way btCollisionWorld::rayTest does, testing
// boxes and spheres exactly and leaving other shapes to Bullet.
struct RayWalk : btBroadphaseRayCallback {
    btTransform fromT, toT;
    btVector3 from, to;
    RayCallback& cb;

    RayWalk(const btVector3& f, const btVector3& t, RayCallback& c) : from(f), to(t), cb(c) {
        fromT.setIdentity();
        fromT.setOrigin(f);
        toT.setIdentity();
        toT.setOrigin(t);
        const btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
        }
        m_lambda_max = dir.dot(t - f);
    }

    void report(const btCollisionObject* co, int child, btScalar t, const btVector3& n) {
        if (!(t < cb.m_closestHitFraction)) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult r(co, child >= 0 ? &info : nullptr, n, t);
        cb.addSingleResult(r, true);
    }
    void exact(const btCollisionObject* co, const btCollisionShape* s, const btTransform& w,
               int child) {
        const btMatrix3x3& basis = w.getBasis();
        // Into the shape's frame: rotation transposed.
        const btVector3 o = (from - w.getOrigin()) * basis;
        const btVector3 d = (to - from) * basis;
        btScalar t = 0;
        btVector3 n;
        bool hit = false;
        switch (s->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                hit = rayBox(o, d, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), t,
                             n);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                hit = raySphere(o, d, static_cast<const btSphereShape*>(s)->getRadius(), t, n);
                break;
            case COMPOUND_SHAPE_PROXYTYPE: {
                const auto* c = static_cast<const btCompoundShape*>(s);
                for (int i = 0; i < c->getNumChildShapes(); ++i)
                    exact(co, c->getChildShape(i), w * c->getChildTransform(i), i);
                return;
            }
            default:
                return;
        }
        if (hit) report(co, child, t, (basis * n).normalized());
    }
    bool process(const btBroadphaseProxy* p) override {
        if (cb.m_closestHitFraction == btScalar(0)) return false;
        auto* co = static_cast<btCollisionObject*>(p->m_clientObject);
        if (!cb.needsCollision(co->getBroadphaseHandle())) return true;
        const btCollisionShape* s = co->getCollisionShape();
        if (exactShape(s))
            exact(co, s, co->getWorldTransform(), -1);
        else
            btCollisionWorld::rayTestSingle(fromT, toT, co, s, co->getWorldTransform(), cb);
        return true;
    }
};

// A kinematic body that stays put sleeps, with its triggers (see Impl::rest): Bullet
// then neither derives its velocity nor refreshes its bounds each step. Waking it
// before the step it moves in (or is met in) keeps the simulation as if it never slept.
void wake(Entry& e) {
    e.stillSteps = 0;
    if (!e.resting) return;
    e.resting = false;
    e.rb->setActivationState(DISABLE_DEACTIVATION);
    for (auto& p : e.parts) p.object->setActivationState(DISABLE_DEACTIVATION);
}

bool wasAlwaysAwake(const Proxy* p) {
    return p->kind == Kind::Kinematic || p->trigger;
}

// The dispatcher knows the step it runs in, for the near callback below, and tests
// pairs with a kinematic body or a trigger whether or not those sleep, as when they
// were always awake.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    uint64_t step = 0;

    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        const Proxy* pa = proxyOf(a);
        const Proxy* pb = proxyOf(b);
        if (pa && pb && (wasAlwaysAwake(pa) || wasAlwaysAwake(pb)))
            return a->checkCollideWith(b) && b->checkCollideWith(a);
        return btCollisionDispatcher::needsCollision(a, b);
    }

    // A trigger only asks whether a sphere touches a box: Bullet's general convex test
    // answers that with a penetration search (EPA) whenever the sphere's centre is inside
    // the box, as a prey's or the spider's parts are in a web's or a spot's trigger for
    // seconds on end. The sphere-box test gives the same distance (the box's rounded
    // margin included) in a few operations. Solid pairs keep Bullet's choice.
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a,
                                        const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared,
                                        ebtDispatcherQueryType type) override {
        const int ta = a->getCollisionShape()->getShapeType();
        const int tb = b->getCollisionShape()->getShapeType();
        const bool sphereBox = (ta == SPHERE_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE) ||
                               (ta == BOX_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE);
        const int noResponse = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (sphereBox && type == BT_CONTACT_POINT_ALGORITHMS &&
            ((a->getCollisionObject()->getCollisionFlags() & noResponse) ||
             (b->getCollisionObject()->getCollisionFlags() & noResponse))) {
            btCollisionAlgorithmConstructionInfo ci;
            ci.m_dispatcher1 = this;
            ci.m_manifold = shared;
            return (ta == SPHERE_SHAPE_PROXYTYPE ? sphereBox_ : boxSphere_)
                .CreateCollisionAlgorithm(ci, a, b);
        }
        return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
    }

private:
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_;
    struct Swapped : btSphereBoxCollisionAlgorithm::CreateFunc {
        Swapped() { m_swapped = true; }
    } boxSphere_;
};

// Pairs without a dynamic body whose two objects stayed put since the pair was last
// tested (a trigger around kinematic bricks, say) would find the same contacts again:
// their manifolds are kept as they are. The rest go through Bullet's own test.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    const Proxy* a = proxyOf(pair.m_pProxy0);
    const Proxy* b = proxyOf(pair.m_pProxy1);
    if (a && b) {
        const uint64_t step = static_cast<Dispatcher&>(d).step;
        if (pair.m_algorithm && a->kind != Kind::Dynamic && b->kind != Kind::Dynamic &&
            a->movedAt < step && b->movedAt < step)
            return;
        // An awake kinematic body wakes the dynamic bodies it meets, every step.
        if (a->kind == Kind::Dynamic && b->kind == Kind::Kinematic && !b->trigger) wake(*b->entry);
        if (b->kind == Kind::Dynamic && a->kind == Kind::Kinematic && !a->trigger) wake(*a->entry);
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// Bullet refreshes the broadphase box of every awake object before each step. A box
// set by code on a kinematic body (a walking prey) reaches half its size further in
// the direction it moves, so it is rebuilt (and tested against the trees) every few
// steps instead of every other one; falling bodies keep tight boxes, which a heap of
// them needs. Pairs still need touching shapes for any contact.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    btDbvtBroadphase* broadphase = nullptr;

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            const Proxy* p = proxyOf(o);
            broadphase->setVelocityPrediction(p && p->kind == Kind::Kinematic ? 1 : 0);
            updateSingleAabb(o);
        }
        broadphase->setVelocityPrediction(0);
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    PairFilter filter;  // first: outlives the pair cache that points at it
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<Entry>> entries;  // sorted by object id
    std::vector<uint32_t> dirty;                  // object ids
    std::vector<Entry*> moving;                   // entries with a dynamic body
    std::vector<RayCallback::Hit> rayHits;        // scratch for raycastAll
    std::vector<const btDbvtNode*> rayStack;      // scratch for gatherRegion
    // Broadphase leaves around the last rays; see rayTest.
    struct RayRegion {
        uint64_t version = 0;  // of the broadphase it was gathered from
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};
        std::vector<const btDbvtNode*> leaves;
    } region;
    uint64_t bpVersion = 1;  // goes up with every change the broadphase may have seen
    bool movingStale = true;
    uint64_t step = 1;  // the physics step about to run

    Impl() {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.setNearCallback(nearCallback);
        // Static shapes sleep; only moved ones get their bounds refreshed (by us).
        world.setForceUpdateAllAabbs(false);
        world.broadphase = &broadphase;
        // Ray scratch sized for the usual region up front, so a steady frame does not
        // grow it the first time a ray meets a few more shapes.
        rayStack.reserve(64);
        region.leaves.reserve(64);
    }
    ~Impl() {
        for (auto& e : entries) removeBuilt(*e, false);
    }

    Entry* find(uint32_t objectId) const {
        auto it = std::lower_bound(
            entries.begin(), entries.end(), objectId,
            [](const std::unique_ptr<Entry>& e, uint32_t id) { return e->objectId < id; });
        return it != entries.end() && (*it)->objectId == objectId ? it->get() : nullptr;
    }
    Entry& get(Object& o) {
        auto it = std::lower_bound(
            entries.begin(), entries.end(), o.id(),
            [](const std::unique_ptr<Entry>& e, uint32_t id) { return e->objectId < id; });
        if (it != entries.end() && (*it)->objectId == o.id()) return **it;
        auto e = std::make_unique<Entry>();
        e->object = &o;
        e->objectId = o.id();
        return **entries.insert(it, std::move(e));
    }
    void erase(uint32_t objectId) {
        auto it = std::lower_bound(
            entries.begin(), entries.end(), objectId,
            [](const std::unique_ptr<Entry>& e, uint32_t id) { return e->objectId < id; });
        if (it != entries.end() && (*it)->objectId == objectId) entries.erase(it);
    }
    void markDirty(Entry& e) {
        if (e.dirty) return;
        e.dirty = true;
        dirty.push_back(e.objectId);
    }

    // Wakes the dynamic bodies around `o`, which is about to change or go: Bullet
    // would leave a body asleep in the air when its support disappears.
    void wakeAround(const btCollisionObject& o) {
        struct Wake : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* p) override {
                auto* b = btRigidBody::upcast(static_cast<btCollisionObject*>(p->m_clientObject));
                if (b && !b->isStaticOrKinematicObject() && !b->isActive()) b->activate(true);
                return true;
            }
        } wake;
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        const btVector3 pad(0.05f, 0.05f, 0.05f);
        broadphase.aabbTest(lo - pad, hi + pad, wake);
    }

    void removeBuilt(Entry& e, bool wake = true) {
        movingStale = true;
        ++bpVersion;
        if (e.rb) {
            if (wake) wakeAround(*e.rb);
            world.removeRigidBody(e.rb.get());
        }
        for (auto& p : e.parts) {
            if (wake && !p.proxy.trigger) wakeAround(*p.object);
            world.removeCollisionObject(p.object.get());
        }
        e.rb.reset();
        e.compound.reset();
        e.bodyShapes.clear();
        e.bodyChildren.clear();
        e.parts.clear();
    }

    // The leaves Bullet's walk of its two broadphase trees (moving proxies, then
    // resting ones) would reach, in its order, except those the ray enters beyond the
    // closest hit so far: nothing in them could be closer. A search for every hit
    // tests all.
    //
    // The spider's legs cast eight short rays a frame side by side, each walking much
    // the same boxes of the trees down to the same few leaves. So the leaves around a
    // ray are gathered once, in the walk's order, and kept while the broadphase stays
    // as it is (`bpVersion`, raised by every sync, step and rebuild); a ray inside that
    // region tests those leaves alone. A leaf the ray meets has every box above it met
    // too, so the leaves tested, and the order, are the walk's.
    void rayTest(const btVector3& from, const btVector3& to, RayCallback& cb) {
        RayWalk walk(from, to, cb);
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        const auto within = [&](const btVector3& a, const btVector3& b) {
            return a.x() <= b.x() && a.y() <= b.y() && a.z() <= b.z();
        };
        if (region.version != bpVersion || !within(region.lo, lo) || !within(hi, region.hi)) {
            const btVector3 pad(1.5f, 2.0f, 1.5f);
            gatherRegion(lo - pad, hi + pad);
        }
        const btScalar length = walk.m_lambda_max;
        for (const btDbvtNode* leaf : region.leaves) {
            const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
            btScalar enter = 1;
            if (!btRayAabb2(from, walk.m_rayDirectionInverse, walk.m_signs, bounds, enter, 0,
                            length))
                continue;
            // Entered past the closest hit (with room for rounding): skip.
            if (!cb.all &&
                enter > cb.m_closestHitFraction * length * btScalar(1.0001) + btScalar(1e-4))
                continue;
            if (!walk.process(static_cast<const btBroadphaseProxy*>(leaf->data))) return;
        }
    }
    void gatherRegion(const btVector3& lo, const btVector3& hi) {
        region.version = bpVersion;
        region.lo = lo;
        region.hi = hi;
        region.leaves.clear();
        const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
        for (const btDbvt& tree : broadphase.m_sets) {
            if (!tree.m_root) continue;
            rayStack.clear();
            rayStack.push_back(tree.m_root);
            while (!rayStack.empty()) {
                const btDbvtNode* node = rayStack.back();
                rayStack.pop_back();
                if (!Intersect(node->volume, box)) continue;
                if (node->isinternal()) {
                    rayStack.push_back(node->childs[0]);
                    rayStack.push_back(node->childs[1]);
                } else {
                    region.leaves.push_back(node);
                }
            }
        }
    }

    // A kinematic body sleeps after one step without a move, so the velocity it keeps
    // is the one for standing still; it wakes before the step in which it moves again.
    static void rest(Entry& e, bool moved) {
        if (moved) {
            wake(e);
            return;
        }
        if (e.resting || ++e.stillSteps < 2) return;
        e.resting = true;
        e.rb->forceActivationState(ISLAND_SLEEPING);
        for (auto& p : e.parts) p.object->forceActivationState(ISLAND_SLEEPING);
    }

    // Notes that the entry's Bullet objects move in the coming step.
    void touch(Entry& e) const {
        e.bodyProxy.movedAt = step;
        for (auto& p : e.parts) p.proxy.movedAt = step;
    }

    void applyBody(Entry& e, Vec3 gravity, float step, bool force);
    void build(Entry& e, const PhysicsWorld& w, float step);
    void flush(const PhysicsWorld& w, float step);
    // Rebuilds a changed entry now; an emptied one stays dirty until flush erases it.
    void rebuildNow(Entry& e, const PhysicsWorld& w, float step) {
        if (!e.dirty) return;
        if (e.empty()) {
            removeBuilt(e);
            return;
        }
        e.dirty = false;  // its id stays in the list; flush skips clean entries
        build(e, w, step);
    }
};

void PhysicsWorld::Impl::applyBody(Entry& e, Vec3 gravity, float step, bool force) {
    Rigidbody& r = *e.body;
    btRigidBody& b = *e.rb;
    if (e.kind == Kind::Dynamic && (force || r.mass != e.mass)) {
        float m = std::max(r.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        b.getCollisionShape()->calculateLocalInertia(m, inertia);
        b.setMassProps(m, inertia);
        b.updateInertiaTensor();
        e.mass = r.mass;
    }
    if (force || r.drag != e.drag || r.angularDrag != e.angularDrag || step != e.dampingStep) {
        b.setDamping(dampingFor(r.drag, step), dampingFor(r.angularDrag, step));
        e.drag = r.drag;
        e.angularDrag = r.angularDrag;
        e.dampingStep = step;
    }
    int g = r.useGravity ? 1 : 0;
    if (force || g != e.gravityState) {
        if (g) {
            b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(toBt(gravity));
        } else {
            b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(btVector3(0, 0, 0));
        }
        e.gravityState = g;
    }
    int locks =
        (r.freezeRotationX ? 1 : 0) | (r.freezeRotationY ? 2 : 0) | (r.freezeRotationZ ? 4 : 0);
    if (force || locks != e.lockState) {
        b.setAngularFactor(btVector3(locks & 1 ? 0 : 1, locks & 2 ? 0 : 1, locks & 4 ? 0 : 1));
        // Gyroscopic terms would leak spin into locked axes.
        if (locks)
            b.setFlags(b.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        else
            b.setFlags(b.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        if (locks == 7) b.setAngularVelocity(btVector3(0, 0, 0));
        e.allLocked = locks == 7;
        e.lockState = locks;
    }
}

void PhysicsWorld::Impl::build(Entry& e, const PhysicsWorld& w, float step) {
    // A body that stays dynamic keeps its motion across a rebuild.
    bool keepMotion = e.rb && e.kind == Kind::Dynamic && e.body && !e.body->isKinematic;
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    if (keepMotion) {
        lin = e.rb->getLinearVelocity();
        ang = e.rb->getAngularVelocity();
    }
    removeBuilt(e);

    Object& o = *e.object;
    readPose(o, e.pos, e.rot);
    e.scale = readScale(o);
    e.poseAt = Object::transformClock();
    e.layer = clampLayer(o.layer);
    for (auto& s : e.colliders) {
        s.desc = s.collider->shapeDesc();
        s.trigger = s.collider->isTrigger;
        s.center = s.collider->center;
    }
    Rigidbody* rb = e.body;
    e.kinematic = rb && rb->isKinematic;
    e.kind = rb ? (rb->isKinematic ? Kind::Kinematic : Kind::Dynamic) : Kind::Static;
    e.mass = e.drag = e.angularDrag = e.dampingStep = -1;
    e.gravityState = e.lockState = -1;
    e.allLocked = false;
    e.resting = false;
    e.stillSteps = 0;

    const btTransform objPose = toBt(e.pos, e.rot);
    const int group = int(1u << e.layer);
    const int mask = int(w.collisionMask(e.layer));
    auto offsetOf = [&](const Slot& s) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(toBt(s.center * e.scale));
        return t;
    };

    if (rb) {
        std::vector<const Slot*> solid;
        for (auto& s : e.colliders)
            if (!s.trigger && (e.kind != Kind::Dynamic || s.desc.kind != ShapeDesc::Kind::Mesh))
                solid.push_back(&s);
        btCollisionShape* shape = nullptr;
        int bodyGroup = group, bodyMask = mask;
        e.bodyProxy = Proxy{};
        if (solid.size() == 1 && solid[0]->center == Vec3(0.0f)) {
            Shape sh = makeShape(*solid[0]->collider, solid[0]->desc, e.scale);
            if (sh.shape) {
                shape = sh.shape.get();
                e.bodyProxy.collider = solid[0]->collider;
                e.bodyShapes.push_back(std::move(sh));
            }
        } else if (!solid.empty()) {
            e.compound = std::make_unique<btCompoundShape>();
            for (const Slot* s : solid) {
                Shape sh = makeShape(*s->collider, s->desc, e.scale, true);
                if (!sh.shape) continue;
                e.compound->addChildShape(offsetOf(*s), sh.shape.get());
                e.bodyChildren.push_back(s->collider);
                e.bodyShapes.push_back(std::move(sh));
            }
            if (e.bodyChildren.empty()) {
                e.compound.reset();
            } else {
                shape = e.compound.get();
                e.bodyProxy.children = &e.bodyChildren;
            }
        }
        if (!shape) {
            // A body without a solid shape still moves but touches nothing.
            Shape sh;
            sh.shape = std::make_unique<btSphereShape>(0.5f);
            shape = sh.shape.get();
            e.bodyShapes.push_back(std::move(sh));
            bodyGroup = 0;
            bodyMask = 0;
        }
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape, btVector3(0, 0, 0));
        info.m_startWorldTransform = objPose;
        e.rb = std::make_unique<btRigidBody>(info);
        btRigidBody& b = *e.rb;
        if (e.kind == Kind::Kinematic) {
            b.setCollisionFlags((b.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setActivationState(DISABLE_DEACTIVATION);
        }
        b.setSleepingThresholds(0.1f, 0.1f);
        e.bodyProxy.objectId = e.objectId;
        e.bodyProxy.entry = &e;
        e.bodyProxy.kind = e.kind;
        b.setUserPointer(&e.bodyProxy);
        applyBody(e, w.gravity(), step, true);
        world.addRigidBody(&b, bodyGroup, bodyMask);
        if (!rb->useGravity) b.setGravity(btVector3(0, 0, 0));
        if (keepMotion && e.kind == Kind::Dynamic) {
            b.setLinearVelocity(lin);
            if (!e.allLocked) b.setAngularVelocity(ang);
        }
    }

    // Static colliders and triggers: a collision object each.
    e.parts.reserve(e.colliders.size());
    for (auto& s : e.colliders) {
        if (rb && !s.trigger) continue;  // part of the body (or left out)
        Part p;
        p.collider = s.collider;
        p.shape = makeShape(*s.collider, s.desc, e.scale);
        if (!p.shape.shape) continue;
        p.offset = offsetOf(s);
        p.object = std::make_unique<btCollisionObject>();
        btCollisionObject& co = *p.object;
        co.setCollisionShape(p.shape.shape.get());
        btTransform start = objPose * p.offset;
        if (e.rb) start = e.rb->getWorldTransform() * p.offset;
        co.setWorldTransform(start);
        co.setInterpolationWorldTransform(start);
        int flags = co.getCollisionFlags();
        if (s.trigger) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            if (rb) {
                flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT;
                co.setActivationState(DISABLE_DEACTIVATION);  // moves with its body
            } else {
                // A static trigger rests like any static shape (its bounds refreshed only
                // when moved); its pairs are tested while the body on the other side is
                // awake, and a sleeping body inside keeps its last contacts.
                co.setActivationState(ISLAND_SLEEPING);
            }
        } else {
            co.setActivationState(ISLAND_SLEEPING);  // bounds refreshed only when moved
        }
        co.setCollisionFlags(flags);
        p.proxy.collider = s.collider;
        p.proxy.objectId = e.objectId;
        p.proxy.entry = &e;
        p.proxy.kind = e.kind;
        p.proxy.trigger = s.trigger;
        e.parts.push_back(std::move(p));
    }
    // Pointers into `parts` are final once the vector is filled.
    for (auto& p : e.parts) {
        p.object->setUserPointer(&p.proxy);
        world.addCollisionObject(p.object.get(), group, mask);
    }
    touch(e);
}

void PhysicsWorld::Impl::flush(const PhysicsWorld& w, float step) {
    if (dirty.empty()) return;
    std::vector<uint32_t> ids;
    ids.swap(dirty);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (uint32_t id : ids) {
        Entry* e = find(id);
        if (!e || !e->dirty) continue;
        rebuildNow(*e, w, step);
        if (e->empty()) {
            removeBuilt(*e);
            erase(id);
        }
    }
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      layers_(scene.engine().service<PhysicsSettings>().layers),
      impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(toBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->world.setGravity(toBt(g));  // bodies without gravity keep theirs (flagged)
}

const std::string& PhysicsWorld::layerName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? layers_.names[size_t(layer)] : none;
}

void PhysicsWorld::setLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount)
        throw std::out_of_range("layer " + std::to_string(layer) + " is not in 0-31");
    layers_.names[size_t(layer)] = std::move(name);
}

int PhysicsWorld::layerFromName(std::string_view name) const {
    return layers_.find(name);
}

uint32_t PhysicsWorld::layerMask(std::initializer_list<std::string_view> names) const {
    uint32_t m = 0;
    for (auto n : names) {
        int l = layerFromName(n);
        if (l < 0) throw std::invalid_argument("no layer named \"" + std::string(n) + "\"");
        m |= 1u << l;
    }
    return m;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    return layers_.collide(a, b);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    layers_.setCollision(a, b, collide);
    // Filters live in the broadphase: re-add everything on its next sync.
    if (impl_)
        for (auto& e : impl_->entries) impl_->markDirty(*e);
}

uint32_t PhysicsWorld::collisionMask(int layer) const {
    return layers_.matrix[size_t(clampLayer(layer))];
}

size_t PhysicsWorld::objectCount() const {
    return impl_->entries.size();
}

size_t PhysicsWorld::bulletObjectCount() const {
    return size_t(impl_->world.getNumCollisionObjects());
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return impl_->world;
}

btRigidBody* PhysicsWorld::bulletBody(const Rigidbody& rb) {
    Entry* e = impl_->find(rb.object().id());
    if (!e || e->body != &rb) return nullptr;
    impl_->rebuildNow(*e, *this, scene_.engine().time().fixedDeltaTime);
    return e->rb.get();
}

// ---- registration ----

void PhysicsWorld::addCollider(Collider& c) {
    if (c.world_) return;
    c.world_ = this;
    Entry& e = impl_->get(c.object());
    e.colliders.push_back(Slot{&c, c.center, c.isTrigger, c.shapeDesc()});
    impl_->markDirty(e);
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.world_ != this) return;
    c.world_ = nullptr;
    if (Entry* e = impl_->find(c.object().id())) {
        auto& v = e->colliders;
        v.erase(std::remove_if(v.begin(), v.end(), [&](const Slot& s) { return s.collider == &c; }),
                v.end());
        impl_->markDirty(*e);
    }
    // Overlaps of this collider end now, while it still exists.
    std::vector<Pair> gone;
    for (const Pair& p : pairs_)
        if (p.trigger == c.id() || p.other == c.id()) gone.push_back(p);
    if (tearingDown()) {
        for (const Pair& p : gone) pairs_.erase(std::lower_bound(pairs_.begin(), pairs_.end(), p));
        return;
    }
    for (const Pair& p : gone) deliver(p, Event::Leave);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    Entry& e = impl_->get(rb.object());
    e.body = &rb;
    impl_->markDirty(e);
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    Entry* e = impl_->find(rb.object().id());
    if (!e || e->body != &rb) return;
    e->body = nullptr;
    // Another live Rigidbody on the object takes over.
    for (Rigidbody* other : rb.object().getAll<Rigidbody>())
        if (other != &rb && other->registered_) e->body = other;
    impl_->markDirty(*e);
}

void PhysicsWorld::rebuild(Object& o) {
    Entry* e = impl_->find(o.id());
    if (!e) return;
    impl_->markDirty(*e);
    impl_->rebuildNow(*e, *this, scene_.engine().time().fixedDeltaTime);
}

// ---- stepping ----

void PhysicsWorld::syncTransforms() {
    Impl& m = *impl_;
    ++m.bpVersion;
    const float step = scene_.engine().time().fixedDeltaTime;
    // One pass: notice edits (those objects are rebuilt below, at their current pose)
    // and push poses in.
    const size_t n = m.entries.size();
    for (size_t i = 0; i < n; ++i) {
        // Entries, objects and colliders live apart on the heap: fetch ahead.
        if (i + 16 < n) __builtin_prefetch(m.entries[i + 16].get());
        if (i + 8 < n) {
            const Entry& f = *m.entries[i + 8];
            __builtin_prefetch(reinterpret_cast<const char*>(&f) + 64);
            for (int k = 0; k < 4; ++k)
                __builtin_prefetch(reinterpret_cast<const char*>(f.object) + 64 * k);
            __builtin_prefetch(f.colliders.data());
        }
        if (i + 4 < n && !m.entries[i + 4]->colliders.empty()) {
            const char* c = reinterpret_cast<const char*>(m.entries[i + 4]->colliders[0].collider);
            __builtin_prefetch(c);
            __builtin_prefetch(c + 64);
        }
        Entry& e = *m.entries[i];
        if (e.dirty) continue;
        const Object& o = *e.object;
        Vec3 pos;
        Quat rot;
        // An object that nothing up its chain moved since the last read keeps its pose.
        Vec3 scale = e.scale;
        if (o.unmovedSince(e.poseAt)) {
            pos = e.pos;
            rot = e.rot;
        } else {
            readPose(o, pos, rot);
            scale = readScale(o);
        }
        bool changed = clampLayer(o.layer) != e.layer || scale != e.scale ||
                       (e.body && e.body->isKinematic != e.kinematic);
        for (size_t i = 0; i < e.colliders.size() && !changed; ++i) {
            const Slot& s = e.colliders[i];
            changed = s.collider->isTrigger != s.trigger || s.collider->center != s.center ||
                      !s.collider->shapeMatches(s.desc);
        }
        if (changed) {
            m.markDirty(e);
            continue;
        }
        const bool moved = pos != e.pos || rot != e.rot;
        e.pos = pos;
        e.rot = rot;
        e.poseAt = Object::transformClock();
        if (moved) m.touch(e);
        if (e.rb) {
            m.applyBody(e, gravity_, step, false);
            if (e.kind == Kind::Kinematic) {
                // Bullet derives the kinematic velocity from the previous pose.
                e.rb->setWorldTransform(toBt(pos, rot));
                m.rest(e, moved);
            } else if (moved) {
                e.rb->setCenterOfMassTransform(toBt(pos, rot));
                e.rb->activate(true);
            }
            const btTransform& bt = e.rb->getWorldTransform();
            for (auto& p : e.parts) p.object->setWorldTransform(bt * p.offset);
        } else if (moved) {
            const btTransform t = toBt(pos, rot);
            for (auto& p : e.parts) {
                p.object->setWorldTransform(t * p.offset);
                m.world.updateSingleAabb(p.object.get());
            }
        }
    }
    m.flush(*this, step);
}

void PhysicsWorld::physicsStep(float dt) {
    Impl& m = *impl_;
    syncTransforms();
    m.dispatcher.step = m.step;
    m.world.stepSimulation(dt, 0, dt);
    ++m.bpVersion;
    ++m.step;
    // Poses out: awake dynamic bodies move their objects.
    if (m.movingStale) {
        m.moving.clear();
        for (auto& e : m.entries)
            if (e->rb && e->kind == Kind::Dynamic) m.moving.push_back(e.get());
        m.movingStale = false;
    }
    for (Entry* ep : m.moving) {
        Entry& e = *ep;
        if (!e.rb->isActive()) continue;
        const btTransform& t = e.rb->getWorldTransform();
        Object& o = *e.object;
        o.setPosition(toGlm(t.getOrigin()));
        if (!e.allLocked) o.setRotation(toGlm(t.getRotation()));
        readPose(o, e.pos, e.rot);
        e.poseAt = Object::transformClock();
    }
}

// ---- triggers ----

bool PhysicsWorld::tearingDown() const {
    // While a scene is torn down the engine no longer points at it.
    return scene_.engine().scene() != &scene_;
}

bool PhysicsWorld::pairCurrent(const Pair& p) const {
    return std::binary_search(pairs_.begin(), pairs_.end(), p);
}

void PhysicsWorld::afterPhysicsStep() {
    Impl& m = *impl_;
    found_.clear();
    const int n = m.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* mf = m.dispatcher.getManifoldByIndexInternal(i);
        if (!(mf->getBody0()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
            !(mf->getBody1()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            continue;  // only triggers are flagged so
        const Proxy* p0 = proxyOf(mf->getBody0());
        const Proxy* p1 = proxyOf(mf->getBody1());
        if (!p0 || !p1 || !(p0->trigger || p1->trigger)) continue;
        const bool single = p0->collider && p1->collider;
        for (int j = 0; j < mf->getNumContacts(); ++j) {
            const btManifoldPoint& pt = mf->getContactPoint(j);
            if (pt.getDistance() > 0) continue;  // near, not touching
            Collider* c0 = p0->colliderAt(pt.m_index0);
            Collider* c1 = p1->colliderAt(pt.m_index1);
            if (!c0 || !c1 || !c0->world_ || !c1->world_ || !c0->isLive() || !c1->isLive())
                continue;
            const bool t0 = p0->trigger && (!p1->trigger || c0->id() < c1->id());
            found_.push_back(t0 ? Pair{c0->id(), c1->id()} : Pair{c1->id(), c0->id()});
            if (single) break;
        }
    }
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());

    // Compare with the last step; deliver in collider id order. `pairs_` holds the
    // overlaps whose enter was delivered, so a collider leaving the world during these
    // deliveries ends exactly those.
    oldPairs_ = pairs_;
    const std::vector<Pair>& old = oldPairs_;
    std::vector<std::pair<Pair, Event>>& events = events_;
    events.clear();
    size_t a = 0, b = 0;
    while (a < found_.size() || b < old.size()) {
        if (b == old.size() || (a < found_.size() && found_[a] < old[b])) {
            events.push_back({found_[a++], Event::Enter});
        } else if (a == found_.size() || old[b] < found_[a]) {
            events.push_back({old[b++], Event::Leave});
        } else {
            events.push_back({found_[a], Event::Stay});
            ++a;
            ++b;
        }
    }
    for (auto& [p, e] : events) deliver(p, e);
}

void PhysicsWorld::deliver(const Pair& p, Event e) {
    // Pair ids are collider ids, never reused: what is found under one is that collider.
    auto look = [&](uint32_t id) { return static_cast<Collider*>(scene_.findComponent(id)); };
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), p);
    const bool announced = at != pairs_.end() && *at == p;
    Collider* trig = look(p.trigger);
    Collider* other = look(p.other);
    if (e == Event::Leave) {
        if (!announced) return;  // already ended while a collider left the world
        pairs_.erase(at);
        if (!trig || !other) return;
    } else {
        // Skip colliders hidden, disabled or destroyed by an earlier delivery; an
        // overlap that never entered never leaves.
        if (!trig || !other || !trig->isLive() || !other->isLive()) return;
        if (e == Event::Stay && !announced) return;
        if (e == Event::Enter) {
            if (announced) return;
            pairs_.insert(at, p);
        }
    }
    Object& to = trig->object();
    Object& oo = other->object();
    deliverTo(to, p, p.other, e);
    deliverTo(oo, p, p.trigger, e);
}

void PhysicsWorld::deliverTo(Object& o, const Pair& p, uint32_t otherId, Event e) {
    const size_t first = deliverIds_.size();
    // Only the components whose class hears trigger notifications: the others would
    // be called for nothing (and looked up twice each) on every step of an overlap.
    for (auto& c : o.components())
        if (c->hooks() & Component::kHookTriggers) deliverIds_.push_back(c->id());
    const size_t last = deliverIds_.size();
    struct Pop {
        std::vector<uint32_t>& v;
        size_t n;
        ~Pop() { v.resize(n); }
    } pop{deliverIds_, first};
    for (size_t k = first; k < last; ++k) {
        const uint32_t id = deliverIds_[k];
        if (e != Event::Leave && !pairCurrent(p)) return;  // ended by an earlier call
        Component* c = scene_.findComponent(id);
        auto* other = static_cast<Collider*>(scene_.findComponent(otherId));
        if (!c || !other || c->destroyed()) continue;
        scene_.guarded(c, [&] {
            if (e == Event::Enter)
                c->onTriggerEnter(*other);
            else if (e == Event::Stay)
                c->onTriggerStay(*other);
            else
                c->onTriggerLeave(*other);
        });
    }
}

// ---- queries ----

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 dir, float maxDistance,
                                            uint32_t layerMask) {
    Vec3 d = normalizeOrZero(dir);
    if (d == Vec3(0.0f) || !(maxDistance > 0)) return std::nullopt;
    impl_->flush(*this, scene_.engine().time().fixedDeltaTime);
    const float len = std::min(maxDistance, 1e5f);
    const btVector3 from = toBt(origin), to = toBt(origin + d * len);
    RayCallback cb(layerMask, queriesHitTriggers, false);
    impl_->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    const Proxy* px = proxyOf(cb.best.object);
    RayHit h;
    h.distance = cb.best.fraction * len;
    h.point = origin + d * h.distance;
    h.normal = normalizeOrZero(toGlm(cb.best.normal));
    h.collider = px ? px->colliderAt(cb.best.child) : nullptr;
    return h;
}

size_t PhysicsWorld::raycastAll(Vec3 origin, Vec3 dir, std::vector<RayHit>& out, float maxDistance,
                                uint32_t layerMask) {
    out.clear();
    Vec3 d = normalizeOrZero(dir);
    if (d == Vec3(0.0f) || !(maxDistance > 0)) return 0;
    impl_->flush(*this, scene_.engine().time().fixedDeltaTime);
    const float len = std::min(maxDistance, 1e5f);
    RayCallback cb(layerMask, queriesHitTriggers, true, &impl_->rayHits);
    impl_->rayTest(toBt(origin), toBt(origin + d * len), cb);
    auto& hits = impl_->rayHits;
    std::sort(hits.begin(), hits.end(), [](const RayCallback::Hit& x, const RayCallback::Hit& y) {
        return x.fraction < y.fraction;
    });
    for (const auto& hit : hits) {
        const Proxy* px = proxyOf(hit.object);
        Collider* c = px ? px->colliderAt(hit.child) : nullptr;
        if (!c) continue;
        bool seen = false;
        for (const RayHit& h : out) seen = seen || h.collider == c;
        if (seen) continue;  // a mesh reports every triangle; keep the nearest
        RayHit h;
        h.distance = hit.fraction * len;
        h.point = origin + d * h.distance;
        h.normal = normalizeOrZero(toGlm(hit.normal));
        h.collider = c;
        out.push_back(h);
    }
    return out.size();
}

}  // namespace eng

// The physics layer against raw Bullet doing the same work: 200 dynamic bodies
// (spheres and boxes) falling onto a ground among 1,000 static boxes, with and
// without 500 downward ray casts a step. "Layer" runs a scene of components through
// the engine loop (one physics step a frame); "Raw" is a hand-written
// btDiscreteDynamicsWorld with the same Bullet settings. Each iteration is one
// episode of kSteps steps from a fresh world; the counter per_step is the cost of one step.
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"

namespace {

constexpr int kStatic = 1000;
constexpr int kDynamic = 200;
constexpr int kRays = 500;
constexpr int kSteps = 100;
constexpr float kStep = 0.02f;

struct Layout {
    struct Box {
        eng::Vec3 pos, size;
    };
    struct Mover {
        eng::Vec3 pos;
        bool sphere;
    };
    std::vector<Box> statics;
    std::vector<Mover> movers;
    std::vector<eng::Vec3> rayFrom;  // straight down, 40 long

    Layout() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int i = 0; i < kStatic; ++i) {  // a 40 x 25 field of crates, 4 apart
            float x = -80.0f + 4.0f * float(i % 40), z = -50.0f + 4.0f * float(i / 40);
            statics.push_back({{x, 0.5f, z}, {1.0f + u(rng), 1.0f, 1.0f + u(rng)}});
        }
        for (int i = 0; i < kDynamic; ++i) {  // dropped over the middle of the field
            float x = -20.0f + 2.0f * float(i % 20), z = -10.0f + 2.0f * float(i / 20);
            movers.push_back({{x + u(rng), 3.0f + 5.0f * u(rng), z + u(rng)}, i % 2 == 0});
        }
        for (int i = 0; i < kRays * kSteps; ++i)
            rayFrom.push_back({-80.0f + 160.0f * u(rng), 20.0f, -50.0f + 100.0f * u(rng)});
    }
};

const Layout& layout() {
    static const Layout l;
    return l;
}

// ---- raw Bullet ----

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    int rayIndex = 0;

    btCollisionObject& addStatic(btCollisionShape* shape, const btVector3& at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(o));
        return *statics.back();
    }

    RawWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)));
        addStatic(shapes.back().get(), btVector3(0, -0.5f, 0));
        for (const auto& b : layout().statics) {
            shapes.push_back(
                std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            addStatic(shapes.back().get(), btVector3(b.pos.x, b.pos.y, b.pos.z));
        }
        for (const auto& m : layout().movers) {
            if (m.sphere)
                shapes.push_back(std::make_unique<btSphereShape>(0.5f));
            else
                shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(),
                                                          inertia);
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), btVector3(m.pos.x, m.pos.y, m.pos.z));
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setSleepingThresholds(0.1f, 0.1f);
            // Angular drag 0.05 as the layer turns it into Bullet damping.
            rb->setDamping(0, float(1.0 - std::pow(1.0 + double(0.05f) * kStep, -1.0 / kStep)));
            world.addRigidBody(rb.get());
            bodies.push_back(std::move(rb));
        }
    }
    ~RawWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }
    int castRays() {
        int hits = 0;
        for (int i = 0; i < kRays; ++i) {
            const eng::Vec3& f = layout().rayFrom[size_t(rayIndex++ % (kRays * kSteps))];
            btVector3 from(f.x, f.y, f.z), to(f.x, f.y - 40.0f, f.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
        return hits;
    }
    void step(bool rays) {
        if (rays) benchmark::DoNotOptimize(castRays());
        world.stepSimulation(kStep, 0, kStep);
        // What a game does after a step: read every moving body's pose.
        for (auto& b : bodies)
            if (b->isActive()) benchmark::DoNotOptimize(b->getWorldTransform());
    }
};

// ---- our layer ----

// Casts the step's rays from inside the loop's physics step, as game code would.
struct RayProbe : eng::Component {
    WS_COMPONENT(RayProbe)
public:
    bool enabledRays = false;
    int rayIndex = 0;
    int hits = 0;
    void onPhysicsStep() override {
        if (!enabledRays) return;
        auto& w = scene().system<eng::PhysicsWorld>();
        for (int i = 0; i < kRays; ++i) {
            const eng::Vec3& f = layout().rayFrom[size_t(rayIndex++ % (kRays * kSteps))];
            hits += w.raycast(f, {0, -1, 0}, 40.0f).has_value();
        }
    }
};
void RayProbe::describe(eng::TypeBuilder<RayProbe>&) {}
WS_COMPONENT_IMPL(RayProbe)

struct LayerWorld {
    eng::Engine engine;
    eng::Scene* scene;
    RayProbe* probe;

    explicit LayerWorld(bool rays) {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 0, "bench"));
        auto& ground = scene->create("Ground").add<eng::BoxCollider>();
        ground.size = {200, 1, 200};
        ground.object().setPosition({0, -0.5f, 0});
        for (const auto& b : layout().statics) {
            eng::Object& o = scene->create("Crate");
            o.setPosition(b.pos);
            o.add<eng::BoxCollider>().size = b.size;
        }
        for (const auto& m : layout().movers) {
            eng::Object& o = scene->create(m.sphere ? "Ball" : "Box");
            o.setPosition(m.pos);
            if (m.sphere)
                o.add<eng::SphereCollider>();
            else
                o.add<eng::BoxCollider>();
            o.add<eng::Rigidbody>();
        }
        probe = &scene->create("Probe").add<RayProbe>();
        probe->enabledRays = rays;
        engine.frame(0);                                      // first-frame steps, no physics step
        scene->system<eng::PhysicsWorld>().syncTransforms();  // builds the world
    }
    void step() { engine.frame(kStep); }
};

void setCounters(benchmark::State& state) {
    state.counters["per_step"] =
        benchmark::Counter(double(state.iterations()) * kSteps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Raw(benchmark::State& state) {
    const bool rays = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<RawWorld>();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) w->step(rays);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    setCounters(state);
}

void BM_Layer(benchmark::State& state) {
    const bool rays = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<LayerWorld>(rays);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) w->step();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    setCounters(state);
}

// One ray cast on a settled world, for the per-ray cost.
void BM_RawRaycast(benchmark::State& state) {
    RawWorld w;
    for (int i = 0; i < 100; ++i) w.step(false);
    int i = 0;
    for (auto _ : state) {
        const eng::Vec3& f = layout().rayFrom[size_t(i++ % (kRays * kSteps))];
        btVector3 from(f.x, f.y, f.z), to(f.x, f.y - 40.0f, f.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        w.world.rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
}

void BM_LayerRaycast(benchmark::State& state) {
    LayerWorld w(false);
    for (int i = 0; i < 100; ++i) w.step();
    auto& world = w.scene->system<eng::PhysicsWorld>();
    int i = 0;
    for (auto _ : state) {
        const eng::Vec3& f = layout().rayFrom[size_t(i++ % (kRays * kSteps))];
        auto hit = world.raycast(f, {0, -1, 0}, 40.0f);
        benchmark::DoNotOptimize(hit);
    }
}

// The per-step sync alone (edits noticed, poses pushed in) on a settled world.
void BM_LayerSync(benchmark::State& state) {
    LayerWorld w(false);
    for (int i = 0; i < 100; ++i) w.step();
    auto& world = w.scene->system<eng::PhysicsWorld>();
    for (auto _ : state) world.syncTransforms();
}

// Both worlds simulate the same thing: after one episode without rays, the largest
// distance between a body in the raw world and the same body in ours (0 when the
// layer hands Bullet the same world in the same order).
void BM_SameWork(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        RawWorld raw;
        LayerWorld ours(false);
        for (int i = 0; i < kSteps; ++i) {
            raw.step(false);
            ours.step();
        }
        std::vector<eng::Rigidbody*> bodies = ours.scene->findAll<eng::Rigidbody>();
        for (size_t i = 0; i < bodies.size(); ++i) {
            const btVector3& p = raw.bodies[i]->getWorldTransform().getOrigin();
            eng::Vec3 q = bodies[i]->object().position();
            worst = std::max(worst, double(glm::distance(eng::Vec3(p.x(), p.y(), p.z()), q)));
        }
    }
    state.counters["max_distance"] = worst;
}

}  // namespace

BENCHMARK(BM_SameWork)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw)->ArgName("rays")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Layer)->ArgName("rays")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawRaycast);
BENCHMARK(BM_LayerRaycast);
BENCHMARK(BM_LayerSync)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

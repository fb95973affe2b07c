// Navigation figures.
//  - BM_NavBuild*: building the navigation mesh, for a 100 m plane with 12 obstacles and for
//    the real levels (what a level load adds).
//  - BM_Crowd/ours vs BM_Crowd/raw: one frame of N roaming agents on the same mesh with the
//    same settings, through our layer (NavAgent + NavSystem: parameters, the crowd update,
//    objects following their agents, remaining distance for re-targeting) and through a
//    hand-written dtCrowd doing the same.
//  - BM_GameStep: the whole frame of a level-sized scene with N prey roaming (every component,
//    physics with a kinematic body per prey, triggers, the crowd), and heap allocations a frame.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/alloc/AllocCounter.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/loader/SceneLoader.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAgentType.h"
#include "engine/nav/NavSystem.h"
#include "game/GameTypes.h"
#include "game/prey/Bug.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Obstacle centres on the 100 m plane: a 4 x 3 grid of 4 x 2 x 4 boxes.
std::vector<eng::Vec3> obstacles() {
    std::vector<eng::Vec3> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) out.push_back({-30.0f + 20.0f * i, 1.0f, -25.0f + 25.0f * j});
    return out;
}

eng::NavGeometry plane() {
    eng::NavGeometry g;
    g.addBox(eng::Mat4(1.0f), {0, -0.5f, 0}, {100, 1, 100}, true);
    for (eng::Vec3 c : obstacles()) {
        g.addBox(eng::Mat4(1.0f), c, {4, 2, 4}, false);
        g.addCarve(eng::Mat4(1.0f), c, {4, 2, 4});
    }
    return g;
}

void BM_NavBuildPlane(benchmark::State& state) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "bench"));
    const eng::NavGeometry g = plane();
    eng::NavBuildSettings s;
    s.cellSize = float(state.range(0)) / 10.0f;
    for (auto _ : state) benchmark::DoNotOptimize(eng::navigation(scene).build(g, s));
    state.counters["polygons"] = eng::navigation(scene).polygonCount();
}

void BM_NavBuildLevel(benchmark::State& state) {
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    game::registerGameTypes(registry);
    eng::Engine engine;
    engine.setScene(
        eng::loadSceneFile(engine, registry, WS_SOURCE_DIR "/assets", int(state.range(0))));
    eng::NavSystem& nav = eng::navigation(*engine.scene());
    for (auto _ : state) benchmark::DoNotOptimize(nav.build());
    state.counters["polygons"] = nav.polygonCount();
}

// Random points on the mesh for targets and starts.
std::vector<eng::Vec3> meshPoints(const eng::NavSystem& nav, int n, uint64_t seed) {
    eng::Random r(seed);
    std::vector<eng::Vec3> out;
    while (int(out.size()) < n) {
        eng::Vec3 p(r.range(-48.0f, 48.0f), 0, r.range(-48.0f, 48.0f)), on;
        if (nav.nearestPoint(p, on, eng::Vec3(0.5f, 2, 0.5f))) out.push_back(on);
    }
    return out;
}

// Prey settings: low-quality avoidance, no separation, neighbours within 4 radii.
constexpr float kRadius = 0.3f;

struct CrowdWorld {
    eng::Engine engine;
    eng::Scene* scene;
    std::vector<eng::NavAgent*> agents;
    std::vector<eng::Vec3> targets;
    std::vector<int> next;
    // `rate`: crowd updates a second (0: every frame).
    explicit CrowdWorld(int n, float rate = 30.0f) {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "bench"));
        auto& type = scene->create("Navigation").add<eng::NavAgentType>();
        type.typeName = "Prey";
        type.avoidanceQuality = 0;
        type.separation = false;
        type.collisionQueryRange = 4;
        type.pathOptimizationRange = 10;
        type.optimizeTopology = false;
        eng::NavSystem& nav = eng::navigation(*scene);
        eng::NavBuildSettings settings;
        settings.crowdRate = rate;
        nav.build(plane(), settings);
        targets = meshPoints(nav, 64, 7);
        const std::vector<eng::Vec3> starts = meshPoints(nav, n, 11);
        for (int i = 0; i < n; ++i) {
            eng::Object& o = scene->create("a");
            o.setPosition(starts[size_t(i)]);
            auto& a = o.add<eng::NavAgent>();
            a.agentType = "Prey";
            a.radius = kRadius;
            a.speed = 2.5f;
            agents.push_back(&a);
            next.push_back(i % 64);
            a.setDestination(targets[size_t(next.back())]);
        }
    }
    void frame() {
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->remainingDistance() < 1.0f) {
                next[i] = (next[i] + 7) % 64;
                agents[i]->setDestination(targets[size_t(next[i])]);
            }
        eng::navigation(*scene).step(kFrame);
    }
};

// Our crowd at 30 updates a second (the game's rate) and at one every frame (as raw).
void BM_CrowdOurs(benchmark::State& state) {
    CrowdWorld w(int(state.range(0)), float(state.range(1)));
    for (int k = 0; k < 120; ++k) w.frame();  // paths worked out, everyone walking
    const uint64_t a0 = eng::allocationCount();
    for (auto _ : state) w.frame();
    state.counters["allocs_per_frame"] =
        double(eng::allocationCount() - a0) / double(state.iterations());
    int moving = 0;
    for (auto* a : w.agents) moving += glm::length(a->velocity()) > 0.5f;
    state.counters["moving"] = moving;
}

void BM_CrowdRaw(benchmark::State& state) {
    const int n = int(state.range(0));
    CrowdWorld w(0);  // the same mesh and targets
    eng::NavSystem& nav = eng::navigation(*w.scene);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(1024, 0.5f, nav.detourMesh());
    eng::NavSystem::setAvoidanceQualities(*crowd);
    dtCrowdAgentParams p{};
    p.radius = kRadius;
    p.height = 1.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 2.5f;
    p.collisionQueryRange = 4 * kRadius;
    p.pathOptimizationRange = 10 * kRadius;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS;
    p.obstacleAvoidanceType = 0;
    const std::vector<eng::Vec3> starts = meshPoints(nav, n, 11);
    std::vector<int> next;
    std::vector<eng::Vec3> followers(
        static_cast<size_t>(n));  // stand-ins for the objects that follow
    const dtQueryFilter* filter = crowd->getFilter(0);
    const float ext[3] = {2, 4, 2};
    auto target = [&](int idx, eng::Vec3 t) {
        dtPolyRef ref = 0;
        float pt[3];
        crowd->getNavMeshQuery()->findNearestPoly(&t.x, ext, filter, &ref, pt);
        crowd->requestMoveTarget(idx, ref, pt);
    };
    for (int i = 0; i < n; ++i) {
        const int idx = crowd->addAgent(&starts[size_t(i)].x, &p);
        next.push_back(i % 64);
        target(idx, w.targets[size_t(next.back())]);
    }
    auto frame = [&] {
        for (int i = 0; i < n; ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                dtVdist(ag->npos, ag->targetPos) < 1.0f) {
                next[size_t(i)] = (next[size_t(i)] + 7) % 64;
                target(i, w.targets[size_t(next[size_t(i)])]);
            }
        }
        crowd->update(kFrame, nullptr);
        for (int i = 0; i < n; ++i) {
            const float* q = crowd->getAgent(i)->npos;
            followers[size_t(i)] = eng::Vec3(q[0], q[1], q[2]);
        }
    };
    for (int k = 0; k < 120; ++k) frame();
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(followers.data());
    }
    int moving = 0;
    for (int i = 0; i < n; ++i) moving += dtVlen(crowd->getAgent(i)->vel) > 0.5f;
    state.counters["moving"] = moving;
    dtFreeCrowd(crowd);
}

// A level-sized scene: the 100 m plane with its 12 obstacles, N prey from the game's own
// templates, spread over the plane by four spawn centres and twelve waypoints.
std::string gameScene(int n) {
    std::string s = R"({"objects": [
      {"name": "Gameplay", "components": [{"type": "Gameplay"}]},
      {"name": "Ground", "components": [{"type": "BoxCollider", "size": [100, 1, 100], "center": [0, -0.5, 0]},
                                        {"type": "NavWalkable"}]},
      {"name": "Navigation", "components": [{"type": "NavMeshSettings"},
        {"type": "NavAgentType", "typeName": "Prey", "avoidanceQuality": 0, "separation": false,
         "collisionQueryRange": 4, "pathOptimizationRange": 10, "optimizeTopology": false}]})";
    int k = 0;
    for (eng::Vec3 c : obstacles())
        s += R"(, {"name": "Rock)" + std::to_string(k++) + R"(", "position": [)" +
             std::to_string(c.x) + ", 1, " + std::to_string(c.z) +
             R"(], "components": [{"type": "BoxCollider", "size": [4, 2, 4]}]})";
    s += R"(, {"name": "Spawner", "components": [{"type": "BugSpawner",
        "prefabs": ["Fly", "Fly", "Fly", "Ladybug", "Cricket"],
        "positions": ["./S0", "./S1", "./S2", "./S3"],
        "waypoints": ["./W0", "./W1", "./W2", "./W3", "./W4", "./W5", "./W6", "./W7", "./W8", "./W9", "./W10", "./W11"],
        "amounts": [)" +
         std::to_string(n) + R"(], "radius": 3, "seconds": 100000}], "children": [
        {"name": "S0", "position": [-20, 0, -12]}, {"name": "S1", "position": [20, 0, -12]},
        {"name": "S2", "position": [-20, 0, 12]}, {"name": "S3", "position": [20, 0, 12]})";
    for (int i = 0; i < 12; ++i) {
        const float x = -40.0f + 80.0f * float(i % 4) / 3.0f, z = -37.5f + 37.5f * float(i / 4);
        s += R"(, {"name": "W)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
             ", 0, " + std::to_string(z) + "]}";
    }
    return s + "]}]}";
}

void BM_GameStep(benchmark::State& state) {
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    game::registerGameTypes(registry);
    eng::Engine engine;
    engine.setScene(eng::loadSceneText(engine, registry, gameScene(int(state.range(0))),
                                       "bench.json", WS_SOURCE_DIR "/assets", 1));
    // Grown in, paths worked out, everyone roaming, the pending-call list at its high-water mark.
    engine.runFrames(1200, kFrame);
    const uint64_t a0 = eng::allocationCount();
    for (auto _ : state) engine.frame(kFrame);
    state.counters["allocs_per_frame"] =
        double(eng::allocationCount() - a0) / double(state.iterations());
    state.counters["prey"] = double(engine.scene()->findAll<game::Bug>().size());
    state.counters["in_crowd"] = double(eng::navigation(*engine.scene()).agentCount());
}

}  // namespace

BENCHMARK(BM_NavBuildPlane)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavBuildLevel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdOurs)
    ->ArgsProduct({{200, 500, 1000}, {30, 0}})
    ->ArgNames({"agents", "rate"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdRaw)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameStep)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

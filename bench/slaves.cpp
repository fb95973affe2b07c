// A sale of ten crickets: 100 slave spiders made at once at a buyer station of the
// real level 1, walking to the nest until the last has arrived. One iteration is
// one whole walk; "frame" is the time per frame of it (one core). Beside the
// slaves, "wanderers" are plain navigation agents roaming the level, a stand-in
// for a prey population of that size. "level_idle" is the level's own frame.
#include <benchmark/benchmark.h>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/loader/SceneLoader.h"
#include "engine/nav/NavAgent.h"
#include "game/GameTypes.h"
#include "game/level/SpiderSlave.h"
#include "game/trade/Seller.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Level {
    eng::ComponentRegistry registry;
    std::unique_ptr<eng::Engine> engine;
    eng::Scene* scene = nullptr;
    std::vector<eng::NavAgent*> wanderers;
    Level(int wanderCount) {
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        engine = std::make_unique<eng::Engine>();
        engine->service<eng::AssetPaths>().dir = WS_SOURCE_DIR "/assets";
        engine->setSceneFactory(eng::sceneFileFactory(registry, WS_SOURCE_DIR "/assets"));
        engine->loadSceneNow(1);
        scene = engine->scene();
        eng::Random rnd(7);
        for (int k = 0; k < wanderCount; ++k) {
            eng::Object& o = scene->create("Wanderer");
            o.setPosition(eng::Vec3(rnd.range(-14.0f, 14.0f), 0, rnd.range(-14.0f, 0.0f)));
            auto& a = o.add<eng::NavAgent>();
            a.agentType = "slave";
            a.radius = 0.2f;
            wanderers.push_back(&a);
        }
        engine->runFrames(10, kFrame);
    }
    void wander(eng::Random& rnd) {
        for (auto* a : wanderers)
            if (a->remainingDistance() < 0.5f)
                a->setDestination(eng::Vec3(rnd.range(-14.0f, 14.0f), 0, rnd.range(-14.0f, 4.0f)));
    }
};

void BM_SlavesWalkToTheNest(benchmark::State& state) {
    Level level(int(state.range(0)));
    eng::Scene& s = *level.scene;
    auto* seller = s.findFirst<game::Seller>();
    const eng::Vec3 at = seller->spawnPosition->position();
    const eng::TemplateRef slave = seller->spiderSlave;
    eng::Random rnd(3);
    int64_t frames = 0;
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) s.instantiate(slave, at, eng::Quat(1, 0, 0, 0));
        for (int i = 0; i < 60 * 20; ++i) {
            level.wander(rnd);
            level.engine->frame(kFrame);
            ++frames;
            if (s.findFirst<game::SpiderSlave>() == nullptr) break;
        }
    }
    state.counters["frame"] = benchmark::Counter(
        double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames_per_walk"] = double(frames) / double(state.iterations());
}

void BM_LevelIdle(benchmark::State& state) {
    Level level(int(state.range(0)));
    eng::Random rnd(3);
    for (auto _ : state) {
        level.wander(rnd);
        level.engine->frame(kFrame);
    }
    state.counters["frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_SlavesWalkToTheNest)->Arg(0)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelIdle)->Arg(0)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

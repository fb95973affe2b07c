// The procedural legs' cost per spider per frame: N spiders built from the game's
// SpiderWalker template (eight legs, one ground ray each a frame, their steps, the
// body pose and its ray after every physics step, eight two-bone IK solves) walking
// round a circle at 3.5 units a second over a floor, frames of 1/60 s through the
// whole engine loop. "Model" is the same with SpiderModel (the look and the IK with
// nothing moving its targets), so Walker - Model is what the stepping adds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/alloc/AllocCounter.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kRadius = 6.0f;  // of the circle each spider walks

struct Walkers {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    std::vector<eng::Object*> spiders;
    std::vector<eng::Vec3> centres;
    float angle = 0;

    Walkers(int n, const char* templateName) {
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        const std::string assets = std::string(WS_SOURCE_DIR) + "/assets";
        engine.service<eng::AssetPaths>().dir = assets;
        std::string objects =
            R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]})";
        for (int i = 0; i < n; ++i)
            objects += ",{\"name\": \"S" + std::to_string(i) + "\", \"template\": \"" +
                       templateName + "\", \"position\": [" + std::to_string(-100 + 4 * (i % 50)) +
                       ", 0, " + std::to_string(-100 + 4 * (i / 50)) + "]}";
        engine.setScene(eng::loadSceneText(engine, registry, "{\"objects\": [" + objects + "]}",
                                           "bench.json", assets, 1));
        for (int i = 0; i < n; ++i) {
            spiders.push_back(engine.scene()->find("S" + std::to_string(i)));
            centres.push_back(spiders.back()->position() - eng::Vec3(kRadius, 0, 0));
        }
        for (int f = 0; f < 60; ++f) frame();  // into the walking rhythm
    }
    // Round and round a circle, facing the way it walks, so the run can go on for ever.
    void frame() {
        angle += 3.5f * kDt / kRadius;
        const eng::Vec3 at(std::cos(angle) * kRadius, 0, std::sin(angle) * kRadius);
        const eng::Quat facing = eng::lookRotation(eng::Vec3(-std::sin(angle), 0, std::cos(angle)));
        for (size_t i = 0; i < spiders.size(); ++i) {
            spiders[i]->setPosition(centres[i] + at);
            spiders[i]->setRotation(facing);
        }
        engine.frame(kDt);
    }
};

void run(benchmark::State& state, const char* templateName) {
    const int n = int(state.range(0));
    Walkers w(n, templateName);
    const uint64_t before = eng::allocationCount();
    for (auto _ : state) w.frame();
    state.counters["allocs_per_frame"] =
        double(eng::allocationCount() - before) / double(state.iterations());
    state.counters["per_spider_frame"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Walker(benchmark::State& state) {
    run(state, "SpiderWalker");
}
void BM_Model(benchmark::State& state) {
    run(state, "SpiderModel");
}

BENCHMARK(BM_Walker)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Model)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

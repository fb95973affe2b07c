// Cost of the tween step: many running tweens advanced by one frame, and the
// heap allocations that step makes once the tweens are running.
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/alloc/AllocCounter.h"
#include "engine/core/Engine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void startTweens(eng::Scene& scene, int count) {
    auto& tw = eng::tweens(scene);
    for (int i = 0; i < count; ++i) {
        eng::Object& o = scene.create("o");
        switch (i % 4) {
            case 0:
                tw.move(o, eng::Vec3(float(i), 1, 0), 0.5f).ease(eng::Ease::OutBack).loops(-1);
                break;
            case 1:
                tw.scale(o, eng::Vec3(2), 0.3f).ease(eng::Ease::Punch).loops(-1);
                break;
            case 2:
                tw.rotateAxis(o, eng::Axis::Y, 360, 1.0f).loops(-1);
                break;
            default:
                tw.path(o, {{0, 0, 0}, {1, 0, 0}, {3, 4, 1}, {6, 4, 5}, {9, 0, 6}, {10, 0, 6}}, 10)
                    .speedBased()
                    .faceAlongPath()
                    .loops(-1);
        }
    }
}

void BM_TweenStep(benchmark::State& state) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "bench"));
    startTweens(scene, int(state.range(0)));
    auto& tw = eng::tweens(scene);
    engine.runFrames(3, kFrame);  // past the first frames: every tween running
    long frames = 0;
    const uint64_t before = eng::allocationCount();
    for (auto _ : state) {
        engine.time().frameCount++;  // the tween step only, as Engine::frame drives it
        engine.time().frameDeltaTime = kFrame;
        engine.time().unscaledDeltaTime = kFrame;
        tw.frame();
        ++frames;
    }
    state.counters["allocs/frame"] = double(eng::allocationCount() - before) / double(frames);
    state.counters["tweens"] = double(tw.activeCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Making and finishing tweens: 100 short tweens started every frame.
void BM_TweenChurn(benchmark::State& state) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "bench"));
    eng::Object& o = scene.create("o");
    auto& tw = eng::tweens(scene);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) tw.value(o, 0, 1, 0.05f, [](float) {});
        engine.frame(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

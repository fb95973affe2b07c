// The frame loop's own cost: N trivial components, each with a frame step and a
// physics step, run in frames of 1/60 s (five physics steps every six frames).
// "per_component_frame" is the time per component per frame.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"

namespace {

struct Ticker : eng::Component {
    WS_COMPONENT(Ticker)
public:
    int frames = 0;
    int steps = 0;
    void onFrame() override { ++frames; }
    void onPhysicsStep() override { ++steps; }
};
void Ticker::describe(eng::TypeBuilder<Ticker>&) {}
WS_COMPONENT_IMPL(Ticker)

// A component with no per-frame hook (data, or only creation and events).
struct Inert : eng::Component {
    WS_COMPONENT(Inert)
public:
    int value = 0;
};
void Inert::describe(eng::TypeBuilder<Inert>&) {}
WS_COMPONENT_IMPL(Inert)

// What components without a frame step cost a frame: nothing but the clocks.
void BM_FrameLoopNoHooks(benchmark::State& state) {
    const int count = int(state.range(0));
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "bench"));
    for (int k = 0; k < count; ++k) scene.create("t").add<Inert>();
    engine.runFrames(6, 1.0f / 60.0f);
    for (auto _ : state) engine.frame(1.0f / 60.0f);
    state.counters["per_component_frame"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One object per component, or all components on one object.
void BM_FrameLoop(benchmark::State& state, bool oneObject) {
    const int count = int(state.range(0));
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "bench"));
    eng::Object* shared = oneObject ? &scene.create("all") : nullptr;
    for (int k = 0; k < count; ++k) (shared ? *shared : scene.create("t")).add<Ticker>();
    engine.runFrames(6, 1.0f / 60.0f);  // past the first-frame steps
    for (auto _ : state) engine.frame(1.0f / 60.0f);
    state.counters["per_component_frame"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["physics_steps_per_frame"] =
        double(engine.time().physicsStepCount) / double(engine.time().frameCount);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FrameLoop, objects, false)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameLoop, one_object, true)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLoopNoHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Particle effects on a headless run: N emitters, each keeping a steady stream of
// particles in flight (rate × lifetime), stepped by the frame loop at 1/60 s.
// "per_particle" is the simulation cost per particle per frame; "allocs" the heap
// allocations per frame once the streams are full (none expected).
#include <benchmark/benchmark.h>

#include "engine/alloc/AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/fx/FxRegistry.h"
#include "engine/fx/ParticleEmitter.h"

namespace {

void BM_ParticleStreams(benchmark::State& state) {
    const int emitters = int(state.range(0));
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "bench"));
    for (int k = 0; k < emitters; ++k) {
        eng::Object& o = scene.createDormant("Fx");
        o.setPosition(eng::Vec3(float(k % 10), 0, float(k / 10)));
        auto& e = o.add<eng::ParticleEmitter>();
        e.looping = true;
        e.duration = 1;
        e.burst = 0;
        e.rate = 60;
        e.lifetimeMin = e.lifetimeMax = 1.0f;
        e.maxParticles = 80;
        e.gravity = 3;
        e.drag = 1;
        scene.awaken(o);
    }
    engine.runFrames(120, 1.0f / 60.0f);  // streams full
    const size_t inFlight = scene.system<eng::FxRegistry>().particleCount();
    const uint64_t before = eng::allocationCount();
    for (auto _ : state) engine.frame(1.0f / 60.0f);
    state.counters["allocs"] = benchmark::Counter(double(eng::allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["particles"] = double(inFlight);
    state.counters["per_particle"] =
        benchmark::Counter(double(inFlight), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ParticleStreams)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

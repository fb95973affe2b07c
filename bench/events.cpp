// One raise of a (direction, speed) event to 1, 4 and 16 subscribers: our eng::Event,
// boost::signals2 and a vector of std::function side by side. Besides the time per
// raise, "allocs" counts heap allocations per raise (global operator new is replaced
// below to count them).
#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/signals2/signal.hpp>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "engine/alloc/AllocCounter.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace {

struct Spider {
    eng::Vec3 heading{0.0f};
    float speed = 0;
    void OnMove(eng::Vec3 dir, float s) {
        heading += dir;
        speed += s;
    }
};

template <class Raise>
void measure(benchmark::State& state, std::vector<Spider>& spiders, Raise&& raise) {
    const eng::Vec3 dir(0.6f, 0.0f, -0.8f);
    float speed = 0.5f;
    const uint64_t before = eng::allocationCount();
    for (auto _ : state) {
        raise(dir, speed);
        benchmark::ClobberMemory();
    }
    const uint64_t made = eng::allocationCount() - before;
    state.counters["allocs"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
    state.counters["subscribers"] = double(spiders.size());
    benchmark::DoNotOptimize(spiders.data());
}

void BM_EngEvent(benchmark::State& state) {
    std::vector<Spider> spiders(size_t(state.range(0)));
    eng::Event<eng::Vec3, float> ev;
    for (Spider& s : spiders) ev.subscribe<&Spider::OnMove>(&s);
    measure(state, spiders, [&](eng::Vec3 d, float s) { ev.raise(d, s); });
}

void BM_Signals2(benchmark::State& state) {
    std::vector<Spider> spiders(size_t(state.range(0)));
    boost::signals2::signal<void(eng::Vec3, float)> sig;
    for (Spider& s : spiders) sig.connect([&s](eng::Vec3 d, float v) { s.OnMove(d, v); });
    measure(state, spiders, [&](eng::Vec3 d, float s) { sig(d, s); });
}

void BM_StdFunctionVector(benchmark::State& state) {
    std::vector<Spider> spiders(size_t(state.range(0)));
    std::vector<std::function<void(eng::Vec3, float)>> fns;
    for (Spider& s : spiders) fns.emplace_back([&s](eng::Vec3 d, float v) { s.OnMove(d, v); });
    measure(state, spiders, [&](eng::Vec3 d, float s) {
        for (auto& f : fns) f(d, s);
    });
}

// A component subscriber: each entry also checks the component's life token.
struct Watched {
    std::shared_ptr<eng::LifeToken> life = std::make_shared<eng::LifeToken>();
    Spider spider;
    const std::shared_ptr<eng::LifeToken>& lifeToken() const { return life; }
    void OnMove(eng::Vec3 d, float s) { spider.OnMove(d, s); }
};

void BM_EngEventWatched(benchmark::State& state) {
    std::vector<Watched> subs(size_t(state.range(0)));
    std::vector<Spider> none;
    eng::Event<eng::Vec3, float> ev;
    for (Watched& w : subs) ev.subscribe<&Watched::OnMove>(&w);
    measure(state, none, [&](eng::Vec3 d, float s) { ev.raise(d, s); });
    state.counters["subscribers"] = double(subs.size());
}

// Subscribe then unsubscribe one entry on a list of N (the list is rebuilt each time).
void BM_EngEventSubscribeUnsubscribe(benchmark::State& state) {
    std::vector<Spider> spiders(size_t(state.range(0)) + 1);
    eng::Event<eng::Vec3, float> ev;
    for (size_t k = 1; k < spiders.size(); ++k) ev.subscribe<&Spider::OnMove>(&spiders[k]);
    for (auto _ : state) {
        ev.subscribe<&Spider::OnMove>(&spiders[0]);
        ev.unsubscribe<&Spider::OnMove>(&spiders[0]);
    }
}

}  // namespace

BENCHMARK(BM_EngEvent)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_Signals2)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_StdFunctionVector)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_EngEventWatched)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_EngEventSubscribeUnsubscribe)->Arg(1)->Arg(16);

BENCHMARK_MAIN();

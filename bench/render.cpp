// Frames per second and CPU time per frame of the windowed renderer, drawn
// offscreen (SDL_VIDEODRIVER=offscreen: EGL on Mesa's llvmpipe) at 1280x720:
// - a stress scene of 1,000 mesh renderers (a fifth casting blob shadows, a
//   tenth turning every frame), a few webs and a small HUD;
// - level 1 from assets/scene1.json, when it exists.
// CPU time is the process's, so it includes llvmpipe's rendering threads. Run
// it pinned to cores to see the effect (scripts/bench-render.sh).
#include <epoxy/gl.h>
// epoxy first, before any other GL header
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "engine/alloc/AllocCounter.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/Offscreen.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/platform/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "tests/support/GameLevel.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kFrame = 1.0f / 60.0f;

// One window and renderer for the whole run (per multisampling setting).
struct Gl {
    int msaa = -1;
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<eng::GlRenderer> renderer;

    bool open(int samples, benchmark::State& state) {
        if (window && msaa == samples) return true;
        renderer.reset();
        window.reset();
        try {
            eng::OffscreenOptions o;
            o.width = kWidth;
            o.height = kHeight;
            o.msaa = samples;
            o.msaaOnSoftware = true;  // measured both ways
            eng::Offscreen made = eng::openOffscreen(o);
            window = std::move(made.window);
            renderer = std::move(made.renderer);
            msaa = samples;
            return true;
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return false;
        }
    }
};
Gl& gl() {
    static Gl g;
    return g;
}

// Turns its object a little every frame, so the scene is not frozen.
class Spin : public eng::Component {
    WS_COMPONENT(Spin)
public:
    float speed = 40;
    void onFrame() override { object().rotateLocal({0, 1, 0}, speed * deltaTime()); }
};
void Spin::describe(eng::TypeBuilder<Spin>& b) {
    b.field("speed", &Spin::speed);
}
WS_COMPONENT_IMPL(Spin)

void buildStress(eng::Engine& engine, int count) {
    engine.service<eng::Screen>().setSize(kWidth, kHeight);
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "stress"));
    eng::Object& ground = s.create("Ground");
    ground.setPosition({0, -0.5f, 0});
    auto& g = ground.add<eng::MeshRenderer>();
    g.mesh = eng::MeshKind::Box;
    g.size = {80, 1, 80};
    g.color = {0.4f, 0.68f, 0.3f, 1};

    eng::Object& sun = s.create("Sun");
    sun.setRotation(eng::eulerDegrees({50, -30, 0}));
    sun.add<eng::Light>();
    eng::Object& cam = s.create("Main Camera");
    cam.tag = "MainCamera";
    cam.setPosition({0, 14, -22});
    cam.lookAt({0, 0, 4});
    cam.add<eng::Camera>();

    const eng::MeshKind kinds[] = {eng::MeshKind::Sphere,  eng::MeshKind::Box,
                                   eng::MeshKind::Capsule, eng::MeshKind::Cylinder,
                                   eng::MeshKind::Cone,    eng::MeshKind::Torus};
    eng::Random rnd(7);
    const int side = int(std::ceil(std::sqrt(float(count))));
    for (int i = 0; i < count; ++i) {
        eng::Object& o = s.create("Thing" + std::to_string(i));
        const float x = (float(i % side) - float(side) / 2) * 1.1f;
        const float z = (float(i / side) - float(side) / 2) * 1.1f + 4;
        o.setPosition({x, 0.4f + rnd.value() * 0.3f, z});
        auto& m = o.add<eng::MeshRenderer>();
        m.mesh = kinds[i % 6];
        m.radius = 0.3f;
        m.height = 0.7f;
        m.tube = 0.1f;
        m.size = eng::Vec3(0.5f);
        m.segments = 10 + (i % 3) * 2;
        m.color = {rnd.range(0.3f, 1.0f), rnd.range(0.3f, 1.0f), rnd.range(0.3f, 1.0f), 1};
        m.castShadow = i % 5 == 0;
        if (i % 10 == 0) o.add<Spin>();
    }
    for (int w = 0; w < 4; ++w) {
        auto& l = s.create("Web" + std::to_string(w)).add<eng::LineRenderer>();
        l.strip = false;
        for (int k = 0; k < 24; ++k) {
            const float a = float(k) * 0.26f;
            l.points.push_back({float(w) * 4 - 6, 1.5f, 0});
            l.points.push_back(
                {float(w) * 4 - 6 + std::cos(a) * 1.5f, 1.5f + std::sin(a) * 1.5f, 0});
        }
    }
    eng::Object& canvas = s.create("Canvas");
    canvas.add<eng::Canvas>();
    for (int k = 0; k < 6; ++k) {
        eng::Object& e = s.create("Hud" + std::to_string(k), &canvas);
        auto& rt = e.add<eng::RectTransform>();
        rt.anchor = {0, 1};
        rt.anchoredPosition = {120.0f + 200.0f * float(k), -50};
        rt.size = {180, 60};
        if (k % 2 == 0) {
            auto& p = e.add<eng::Panel>();
            p.fillAmount = 0.3f + 0.1f * float(k);
        } else {
            auto& t = e.add<eng::Text>();
            t.text = "1,234";
            t.fontSize = 36;
        }
    }
}

void frames(benchmark::State& state, eng::Engine& engine) {
    Gl& g = gl();
    engine.onRender = [&] { g.renderer->render(*engine.scene(), g.window->viewport()); };
    engine.frame(kFrame);  // meshes built and uploaded outside the timing
    g.window->swap();
    const uint64_t allocBefore = eng::allocationCount();
    for (auto _ : state) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        engine.frame(kFrame);
        g.window->swap();
        glFinish();
    }
    const uint64_t allocated = eng::allocationCount() - allocBefore;
    const auto& st = g.renderer->sceneRenderer().stats();
    state.counters["allocs/frame"] =
        double(allocated) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = st.drawCalls;
    state.counters["meshes"] = st.instances;
    state.counters["shadows"] = st.shadows;
    engine.onRender = nullptr;
}

void BM_StressScene(benchmark::State& state) {
    if (!gl().open(int(state.range(1)), state)) return;
    eng::Engine engine;
    buildStress(engine, int(state.range(0)));
    frames(state, engine);
}
BENCHMARK(BM_StressScene)
    ->ArgNames({"objects", "msaa"})
    ->Args({1000, 4})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

// The same scene without drawing: what the engine's own frame costs.
void BM_StressSceneNoDraw(benchmark::State& state) {
    eng::Engine engine;
    buildStress(engine, int(state.range(0)));
    engine.frame(kFrame);
    const uint64_t before = eng::allocationCount();
    for (auto _ : state) engine.frame(kFrame);
    state.counters["allocs/frame"] =
        double(eng::allocationCount() - before) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_StressSceneNoDraw)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opens the window and loads level `index` from the game's assets into `engine`;
// false (the benchmark skipped, saying why) when either fails.
bool openLevel(benchmark::State& state, eng::Engine& engine, eng::ComponentRegistry& registry,
               int index, int msaa) {
    if (!std::filesystem::exists(eng::sceneFilePath(support::gameAssetsDir(), index))) {
        state.SkipWithError(("no assets/scene" + std::to_string(index) + ".json").c_str());
        return false;
    }
    if (!gl().open(msaa, state)) return false;
    support::registerAllTypes(registry);
    support::GameLevelOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.assetPaths = false;
    try {
        support::loadGameLevel(engine, registry, index, o);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

void BM_Level1(benchmark::State& state) {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    if (!openLevel(state, engine, registry, 1, int(state.range(0)))) return;
    frames(state, engine);
}
BENCHMARK(BM_Level1)
    ->ArgName("msaa")
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

// Level 2 with the HUD's nest panel closed and open: the open panel is the most UI
// a level puts on screen (four upgrade rows over the scene).
void BM_Level2NestOpen(benchmark::State& state) {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    if (!openLevel(state, engine, registry, 2, int(state.range(0)))) return;
    engine.runFrames(2, kFrame);
    if (state.range(1) && game::Gameplay::i) game::Gameplay::i->OnNestShowSuccess(true);
    engine.runFrames(60, kFrame);  // the open tween has ended
    frames(state, engine);
}
BENCHMARK(BM_Level2NestOpen)
    ->ArgNames({"msaa", "open"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// Level 1 loaded from the real assets, for counting what a steady frame costs:
// the heap allocations of a run of frames, idle or with the stick held.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/alloc/AllocCounter.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"
#include "tests/support/GameLevel.h"

namespace support {

struct SteadyLevel {
    static constexpr float kDt = 1.0f / 60.0f;
    eng::ComponentRegistry registry;
    eng::Engine engine;

    explicit SteadyLevel(int index = 1) {
        registerAllTypes(registry);
        loadGameLevel(engine, registry, index);
    }
    // Holds the stick down and to the right of where it was pressed, so the
    // spider walks for as long as the press lasts.
    void holdStick() {
        const eng::Screen& screen = engine.service<eng::Screen>();
        const eng::Vec2 at(float(screen.width) * 0.3f, float(screen.height) * 0.2f);
        auto& input = engine.service<eng::Input>();
        input.pointerDown(0, at);
        engine.frame(kDt);
        input.pointerMove(0, at + eng::Vec2(80, 0));
        engine.frame(kDt);
    }
    // Lifts the finger that holdStick pressed.
    void releaseStick() {
        const eng::Screen& screen = engine.service<eng::Screen>();
        const eng::Vec2 at(float(screen.width) * 0.3f + 80, float(screen.height) * 0.2f);
        engine.service<eng::Input>().pointerUp(0, at);
        engine.frame(kDt);
    }
    // Allocations over `frames` frames, after `warmUp` frames that leave first
    // frames, the camera's glide in and grown buffers behind. `each` runs after
    // each frame.
    uint64_t allocationsOver(int frames, const std::function<void()>& each = {}, int warmUp = 60) {
        for (int i = 0; i < warmUp; ++i) {
            engine.frame(kDt);
            if (each) each();
        }
        const uint64_t before = eng::allocationCount();
        for (int i = 0; i < frames; ++i) {
            engine.frame(kDt);
            if (each) each();
        }
        return eng::allocationCount() - before;
    }
};

}  // namespace support

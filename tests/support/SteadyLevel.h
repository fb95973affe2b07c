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

namespace support {

struct SteadyLevel {
    static constexpr float kDt = 1.0f / 60.0f;
    eng::ComponentRegistry registry;
    eng::Engine engine;

    explicit SteadyLevel(int index = 1) {
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        const std::string assets = std::string(WS_SOURCE_DIR) + "/assets";
        engine.service<eng::AssetPaths>().dir = assets;
        engine.setScene(eng::loadSceneFile(engine, registry, assets, index));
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

#pragma once
// Small worlds built in code for the player tests: an engine, one scene with a
// Gameplay, and a log of the movement events raised through it.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "game/core/Gameplay.h"

namespace playertest {

inline constexpr float kFrame = 1.0f / 60.0f;

struct MoveLog {
    std::vector<std::pair<eng::Vec3, float>> moves;
    int stops = 0;
    void onMove(eng::Vec3 dir, float speed) { moves.emplace_back(dir, speed); }
    void onStop() { ++stops; }
};

struct World {
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    game::Gameplay* gameplay = nullptr;
    MoveLog log;

    World() {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "test"));
        gameplay = &scene->create("Gameplay").add<game::Gameplay>();
        gameplay->OnMove.subscribe<&MoveLog::onMove>(&log);
        gameplay->OnStopMove.subscribe<&MoveLog::onStop>(&log);
    }
    void frames(int n, float dt = kFrame) { engine.runFrames(n, dt); }
};

}  // namespace playertest

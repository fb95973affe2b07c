// The prey's procedural poses, as their templates and the prey animator set them
// up: a caught prey struggles in the web, goes still once it is being wrapped, and
// its cocoon rocks on its base.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"
#include "tests/support/GameLevel.h"

namespace {

constexpr float kDt = 1.0f / 60;

// How far (degrees) the object turns from `rest` at most over `frames` frames.
float mostTurn(eng::Engine& engine, eng::Object& o, eng::Quat rest, int frames) {
    float most = 0;
    for (int f = 0; f < frames; ++f) {
        engine.frame(kDt);
        const float dot = std::min(1.0f, std::abs(glm::dot(o.localRotation(), rest)));
        most = std::max(most, glm::degrees(2.0f * std::acos(dot)));
    }
    return most;
}

TEST(PreyPoses, CaughtPreyStruggleThenLieStillWhileTheirCocoonRocks) {
    for (const char* kind : {"Fly", "Ladybug", "Cricket"}) {
        SCOPED_TRACE(kind);
        eng::ComponentRegistry registry;
        support::registerAllTypes(registry);
        eng::Engine engine;
        // No waypoints: the prey does not roam (a missing reference), which is all
        // the better here: only the poses move it.
        support::loadGameTemplate(engine, registry, "P", kind);
        eng::Scene& scene = *engine.scene();
        eng::Object& model = *scene.find("P/Model");
        eng::Object& wrap = *scene.find("P/Cocoon/Wrap");
        eng::Animator& anim = *scene.find("P")->get<eng::Animator>();
        engine.runFrames(2, kDt);
        const eng::Quat modelRest = model.localRotation();
        const eng::Quat wrapRest = wrap.localRotation();
        EXPECT_LT(mostTurn(engine, model, modelRest, 30), 1e-3f);  // roaming: no struggle

        anim.setTrigger("onTrap");
        engine.runFrames(20, kDt);
        EXPECT_EQ(anim.currentState(), "onTrap");
        EXPECT_GT(mostTurn(engine, model, modelRest, 30), 15.0f);

        anim.setTrigger("onCocoon");
        scene.find("P/Cocoon")->setActive(true);
        engine.runFrames(20, kDt);
        EXPECT_EQ(anim.currentState(), "onCocoon");
        EXPECT_LT(mostTurn(engine, model, modelRest, 60), 1e-3f);
        EXPECT_GT(mostTurn(engine, wrap, wrapRest, 60), 4.0f);
    }
}

}  // namespace

/*
 * Checks that a scene steps its systems by the phase of their type, not by the order in which they
 * were first asked for. The loggers append a step name and phase number to the shared stepLog, and
 * the tests compare that log, or the list from scene.systems(), with a written-out order. Because
 * the log is global, it has to be cleared after the scene is set up and right before the frame
 * being measured. The last test covers systems created in the middle of a step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Engine.h"
#include "engine/fx/FxRegistry.h"
#include "engine/graphics/CameraSystem.h"
#include "engine/graphics/RenderRegistry.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

namespace {

using eng::SystemPhase;

// Systems that write each step they take to one log.
std::vector<std::string> stepLog;

// Each phase value gives a type of its own, so one scene can hold several loggers side by side
// while asking twice for the same one finds the first.
template <SystemPhase P>
struct Logger : eng::SceneSystem {
    static constexpr SystemPhase kPhase = P;
    explicit Logger(eng::Scene&) {}
    void log(const char* step) {
        stepLog.push_back(std::string(step) + ":" + std::to_string(int(P)));
    }
    void input() override { log("input"); }
    void physicsStep(float) override { log("physics"); }
    void frame() override { log("frame"); }
    void afterFrame() override { log("after"); }
    void endOfFrame() override { log("end"); }
};
using NavLike = Logger<SystemPhase::nav>;
using TweenLike = Logger<SystemPhase::tweens>;
using CameraLike = Logger<SystemPhase::cameras>;
using UiLike = Logger<SystemPhase::ui>;

// One frame (with one physics step) of a scene whose systems `touch` made.
template <class Touch>
std::vector<std::string> frameOf(Touch touch) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "order"));
    touch(scene);
    stepLog.clear();
    // A frame as long as the fixed step brings one physics step. A much shorter one, like the
    // 0.001 s used further down, brings none and would leave the physics entries out.
    engine.frame(engine.time().fixedDeltaTime);
    return stepLog;
}

TEST(SystemOrder, ScenesTouchingSystemsInAnyOrderRunTheSameFrame) {
    const auto forward = frameOf([](eng::Scene& s) {
        s.system<NavLike>();
        s.system<CameraLike>();
        s.system<UiLike>();
        s.system<TweenLike>();
    });
    const auto backward = frameOf([](eng::Scene& s) {
        s.system<TweenLike>();
        s.system<UiLike>();
        s.system<CameraLike>();
        s.system<NavLike>();
    });
    // Equal logs could still share the same wrong order, so the log is also compared with a
    // written-out one below.
    EXPECT_EQ(forward, backward);
    const auto n = [](const char* step, SystemPhase p) {
        return std::string(step) + ":" + std::to_string(int(p));
    };
    const char* steps[] = {"input", "physics", "frame", "after", "end"};
    std::vector<std::string> expected;
    // Steps are the outer loop because the systems all finish one step before the next begins:
    // four input entries, then four physics entries, and so on, 20 in all.
    for (const char* step : steps)
        for (SystemPhase p :
             {SystemPhase::cameras, SystemPhase::nav, SystemPhase::ui, SystemPhase::tweens})
            expected.push_back(n(step, p));
    EXPECT_EQ(backward, expected);
}

// The engine's own systems, made in two opposite orders, sit in the declared order.
TEST(SystemOrder, EngineSystemsFollowTheirDeclaredPhases) {
    auto namesOf = [](auto touch) {
        eng::Engine engine;
        eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "order"));
        touch(scene);
        std::vector<std::string> names;
        // The dereference matters: typeid of the object gives its real class, while typeid of the
        // pointer would give the same name for each entry.
        for (eng::SceneSystem* s : scene.systems()) names.push_back(typeid(*s).name());
        return names;
    };
    const auto a = namesOf([](eng::Scene& s) {
        s.system<eng::TweenSystem>();
        s.system<eng::UiSystem>();
        s.system<eng::IKSystem>();
        s.system<eng::AnimatorSystem>();
        s.system<eng::PhysicsWorld>();
        s.system<eng::NavSystem>();
        s.system<eng::CameraSystem>();
        s.system<eng::FxRegistry>();
        s.system<eng::RenderRegistry>();
    });
    // The exact reverse of the first order. It differs from the declared one just in FxRegistry,
    // which is made second here but must end up eighth.
    const auto b = namesOf([](eng::Scene& s) {
        s.system<eng::RenderRegistry>();
        s.system<eng::FxRegistry>();
        s.system<eng::CameraSystem>();
        s.system<eng::NavSystem>();
        s.system<eng::PhysicsWorld>();
        s.system<eng::AnimatorSystem>();
        s.system<eng::IKSystem>();
        s.system<eng::UiSystem>();
        s.system<eng::TweenSystem>();
    });
    // Comparing whole vectors also fails if one of these systems brings in another that is not
    // listed.
    const std::vector<std::string> declared = {
        typeid(eng::RenderRegistry).name(), typeid(eng::CameraSystem).name(),
        typeid(eng::NavSystem).name(),      typeid(eng::PhysicsWorld).name(),
        typeid(eng::AnimatorSystem).name(), typeid(eng::IKSystem).name(),
        typeid(eng::UiSystem).name(),       typeid(eng::FxRegistry).name(),
        typeid(eng::TweenSystem).name()};
    EXPECT_EQ(a, declared);
    EXPECT_EQ(b, declared);
}

// A system made during a walk joins it when its phase is later than the walker's,
// else it takes its first step in the next walk.
struct MakesOthers : eng::SceneSystem {
    static constexpr SystemPhase kPhase = SystemPhase::ui;
    eng::Scene& scene;
    explicit MakesOthers(eng::Scene& s) : scene(s) {}
    void frame() override {
        stepLog.push_back("maker");
        // Runs again in the second frame, where it must find the existing systems: a duplicate
        // would show up as a repeated log entry.
        scene.system<NavLike>();
        scene.system<TweenLike>();
    }
};

TEST(SystemOrder, SystemsMadeDuringAStepJoinInTheirPlace) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "order"));
    scene.system<MakesOthers>();
    stepLog.clear();
    engine.frame(0.001f);  // no physics step
    // The tween-phase system ran this frame's frame step and after-frame; the nav one only
    // the after-frame and end of frame.
    const std::string nav = std::to_string(int(SystemPhase::nav));
    const std::string tw = std::to_string(int(SystemPhase::tweens));
    // No input entries, as both systems were made after that step. The nav phase comes before ui,
    // so its place in the frame step had already gone by.
    EXPECT_EQ(stepLog, (std::vector<std::string>{"maker", "frame:" + tw, "after:" + nav,
                                                 "after:" + tw, "end:" + nav, "end:" + tw}));
    stepLog.clear();
    engine.frame(0.001f);
    // Both systems now exist from the start, so nav takes its frame step ahead of the maker.
    EXPECT_EQ(stepLog, (std::vector<std::string>{"input:" + nav, "input:" + tw, "frame:" + nav,
                                                 "maker", "frame:" + tw, "after:" + nav,
                                                 "after:" + tw, "end:" + nav, "end:" + tw}));
}

}  // namespace

// Animator parameters, triggers, states and controller assets.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/TypeInfo.h"

namespace {

// Drives eng::Animator through whole engine frames of a fixed 1/60 s and checks what its getters
// report afterwards. Each Animator test builds its own world, so parameters and triggers do not
// carry over from one test to the next. A test usually sets parameters, runs a frame and then
// looks for the transition, and it measures time in a state by counting frames. The tests that
// name the spider controller depend on the states, lengths and conditions in that asset. The table
// at the end needs no engine and hands controller JSON straight to the parser.
constexpr float kDt = 1.0f / 60.0f;

struct AnimWorld {
    eng::Engine engine;
    // Borrowed: setScene() takes the unique_ptr, so this pointer is good while the engine keeps
    // that scene.
    eng::Scene* scene;
    explicit AnimWorld(const std::string& assets = WS_SOURCE_DIR "/tests/engine/anim/assets") {
        // Set before any animator wakes, because a controller name is looked up below this folder,
        // in animators/<name>.json.
        engine.service<eng::AssetPaths>().dir = assets;
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 0, "anim"));
    }
    // Returns an animator that is already awake: its controller has been read and its default
    // state entered, or an AssetError has been thrown from here.
    eng::Animator& animator(const std::string& controller) {
        // MissingControllerFileNamesIt expects this object name in its error text, so the two must
        // change together.
        eng::Object& o = scene->createDormant("Model");
        auto& a =
            static_cast<eng::Animator&>(o.addComponent(std::make_unique<eng::Animator>(), false));
        // Has to come before awaken(), which is why the object starts dormant; added to a live
        // object, the component would wake without its controller name.
        a.controller = controller;
        scene->awaken(o);
        return a;
    }
    void frame() { engine.frame(kDt); }
};

TEST(Animator, ParametersDefaultAndTriggersCount) {
    AnimWorld w;
    eng::Animator& a = w.animator("");
    EXPECT_EQ(a.getFloat("walk"), 0.0f);  // never set
    EXPECT_EQ(a.getInt("n"), 0);
    EXPECT_FALSE(a.getBool("work"));
    EXPECT_FALSE(a.getTrigger("jump"));
    a.setFloat("walk", 0.75f);
    a.setInt("n", -3);
    a.setBool("work", true);
    EXPECT_EQ(a.getFloat("walk"), 0.75f);
    EXPECT_EQ(a.getInt("n"), -3);
    EXPECT_TRUE(a.getBool("work"));
    a.setTrigger("jump");
    a.setTrigger("jump");
    EXPECT_TRUE(a.getTrigger("jump"));
    a.resetTrigger("jump");
    EXPECT_FALSE(a.getTrigger("jump"));
    // The count goes up with each setTrigger() and resetTrigger() does not lower it, so two sets
    // still read 2 while the flag is down.
    EXPECT_EQ(a.triggerCount("jump"), 2);
    EXPECT_EQ(a.triggerCount("idle"), 0);
    // With no controller nothing consumes a trigger.
    a.setTrigger("idle");
    w.frame();
    EXPECT_TRUE(a.getTrigger("idle"));
}

TEST(Animator, PlayByNameWithoutAController) {
    AnimWorld w;
    eng::Animator& a = w.animator("");
    EXPECT_EQ(a.currentState(), "");
    // With no controller there is no list of states to check against, so the name is accepted and
    // serves as both state and pose.
    EXPECT_TRUE(a.play("walk"));
    EXPECT_EQ(a.currentState(), "walk");
    EXPECT_EQ(a.currentPose(), "walk");
    w.engine.time().timeScale = 0.5f;
    for (int i = 0; i < 60; ++i) w.frame();  // one real second, half a game second
    // 60 frames of 1/60 s at timeScale 0.5 make 0.5 s; reading 0.5 here means a state played by
    // bare name counts as one second long.
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-4);
    a.speed = 2;
    for (int i = 0; i < 60; ++i) w.frame();
    // The animator's speed multiplies the scaled time: 0.5 s at speed 2 adds 1.0 to the earlier
    // 0.5. normalizedTime() runs on past 1, while phase() wraps to 0.5.
    EXPECT_NEAR(a.normalizedTime(), 1.5f, 1e-4);
    EXPECT_NEAR(a.phase(), 0.5f, 1e-4);
}

TEST(Animator, ControllerStatesAndTransitions) {
    AnimWorld w;
    eng::Animator& a = w.animator("spider");
    ASSERT_NE(a.controllerAsset(), nullptr);
    EXPECT_EQ(a.currentState(), "idle");  // the default state, before any frame

    // float greater / less
    a.setFloat("walk", 0.5f);
    w.frame();
    EXPECT_EQ(a.currentState(), "walk");
    for (int i = 0; i < 15; ++i) w.frame();
    // 15 frames are 0.25 s, half of the 0.5 s length, so this expects 0.5. The frame that entered
    // the state added no time of its own.
    EXPECT_NEAR(a.normalizedTime(), 15 * kDt / 0.5f, 1e-4);  // length 0.5 s
    // 0.5 entered walk and 0.05 must leave it, so both values have to stay on their sides of the
    // limits in the spider asset.
    a.setFloat("walk", 0.05f);
    w.frame();
    EXPECT_EQ(a.currentState(), "idle");

    // A trigger is consumed by the transition that uses it.
    a.setTrigger("jump");
    w.frame();
    EXPECT_EQ(a.currentState(), "jump");
    EXPECT_FALSE(a.getTrigger("jump"));
    EXPECT_EQ(a.triggerCount("jump"), 1);
    // 1.5 s, enough to run past the end of the jump state; a looping state would have wrapped its
    // phase.
    for (int i = 0; i < 90; ++i) w.frame();
    EXPECT_FLOAT_EQ(a.phase(), 1.0f);  // a state that does not loop holds at its end

    // A trigger that no transition from here uses stays set until one does.
    a.setTrigger("ground");
    a.setFloat("walk", 0.0f);
    w.frame();
    EXPECT_EQ(a.currentState(), "land");
    // State and pose names are separate: land has no pose of its own name and shows idle's.
    EXPECT_EQ(a.currentPose(), "idle");
    // exitTime: land lasts 0.25 s, then idle.
    for (int i = 0; i < 14; ++i) w.frame();
    // 14 frames are about 0.233 s, still short of 0.25 s; the fifteenth brings the total to 0.25 s
    // and the exit is taken.
    EXPECT_EQ(a.currentState(), "land");
    w.frame();
    EXPECT_EQ(a.currentState(), "idle");

    // bool condition, and a state's own speed.
    a.setBool("work", true);
    w.frame();
    EXPECT_EQ(a.currentState(), "work");
    EXPECT_EQ(a.currentPose(), "spin");
    w.frame();
    // One frame after entry the state has advanced by two frames' worth, so its speed and length
    // together double the rate.
    EXPECT_NEAR(a.normalizedTime(), 2 * kDt, 1e-5);
    a.setBool("work", false);
    w.frame();
    EXPECT_EQ(a.currentState(), "idle");
}

TEST(Animator, AnyToTheCurrentStateOnlyConsumes) {
    AnimWorld w;
    eng::Animator& a = w.animator("spider");
    for (int i = 0; i < 30; ++i) w.frame();
    // Compared as a difference, so the test does not depend on whether entering the default state
    // was counted.
    const int changes = a.stateChanges();
    a.setTrigger("idle");  // already idle
    w.frame();
    EXPECT_EQ(a.currentState(), "idle");
    EXPECT_FALSE(a.getTrigger("idle"));    // used up
    EXPECT_EQ(a.stateChanges(), changes);  // not restarted
    // 30 frames are 0.5 s of idle; a restart would have put this back near 0 even if the state
    // name stayed the same.
    EXPECT_GT(a.normalizedTime(), 0.2f);
}

// The transitions read each animator's own parameters, whenever they were set.
TEST(Animator, AResetTriggerDoesNotFireAndEachAnimatorReadsItsOwnParameters) {
    AnimWorld w;
    eng::Animator& a = w.animator("spider");
    eng::Animator& b = w.animator("spider");
    a.setTrigger("jump");
    a.resetTrigger("jump");
    // The set and the reset both fall before this frame, so the transition check finds the flag
    // down.
    w.frame();
    EXPECT_EQ(a.currentState(), "idle");
    a.setTrigger("jump");
    w.frame();
    EXPECT_EQ(a.currentState(), "jump");
    EXPECT_FALSE(a.getTrigger("jump"));
    EXPECT_EQ(b.currentState(), "idle");
    // Both animators use the same controller asset; a's jump must not move b, and b's walk value
    // must not show up in a.
    b.setFloat("walk", 0.5f);
    w.frame();
    EXPECT_EQ(b.currentState(), "walk");
    EXPECT_EQ(a.currentState(), "jump");
    EXPECT_EQ(a.getFloat("walk"), 0.0f);
}

TEST(Animator, PlayWithAController) {
    AnimWorld w;
    eng::Animator& a = w.animator("spider");
    EXPECT_TRUE(a.play("work"));
    EXPECT_EQ(a.currentState(), "work");
    // play() takes effect at once and starts the state from 0, with no frame needed.
    EXPECT_EQ(a.normalizedTime(), 0.0f);
    // A refused name returns false and leaves the current state alone, unlike the case without a
    // controller, where any name is taken.
    EXPECT_FALSE(a.play("swim"));  // not in the controller
    EXPECT_EQ(a.currentState(), "work");
}

// Sets a trigger in its after-frame step.
struct LateSetter : eng::Component {
    WS_COMPONENT(LateSetter)
public:
    // Must be pointed at an animator before the first frame ends, since onAfterFrame() uses it
    // without a check.
    eng::Ref<eng::Animator> target;
    void onAfterFrame() override { target->setTrigger("jump"); }
};
void LateSetter::describe(eng::TypeBuilder<LateSetter>&) {}
WS_COMPONENT_IMPL(LateSetter)

TEST(Animator, UpdatedAfterTheFrameSoLateParametersCount) {
    AnimWorld w;
    eng::Animator& a = w.animator("spider");
    eng::Object& o = w.scene->create("Setter");
    o.add<LateSetter>().target.reset(&a);
    w.frame();
    // One frame is enough, so the animator must check its transitions after the setter's
    // after-frame step; an earlier check would leave it in idle until the next frame.
    EXPECT_EQ(a.currentState(), "jump");
}

TEST(Animator, CopiesShareTheControllerAndStartFresh) {
    AnimWorld w;
    eng::Animator& a = w.animator("spider");
    // Moves the source out of its default state with a trigger count of 1, so that any running
    // state carried into the copy would show.
    a.setTrigger("jump");
    w.frame();
    eng::Object& copy = w.scene->instantiate(a.object());
    eng::Animator& b = *copy.get<eng::Animator>();
    // Compares pointers: the copy uses the very same loaded asset, not an equal second one.
    EXPECT_EQ(b.controllerAsset(), a.controllerAsset());
    EXPECT_EQ(b.currentState(), "idle");
    EXPECT_EQ(b.triggerCount("jump"), 0);
}

TEST(Animator, NoAssetsFolderLoadsNothing) {
    AnimWorld w("");
    eng::Animator& a = w.animator("spider");
    // No folder means no controller and no exception, while a folder that lacks the file is an
    // error, as the next test shows.
    EXPECT_EQ(a.controllerAsset(), nullptr);
    EXPECT_TRUE(a.play("anything"));
}

TEST(Animator, MissingControllerFileNamesIt) {
    AnimWorld w;
    try {
        w.animator("nope");
        FAIL() << "no error";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.file(), WS_SOURCE_DIR "/tests/engine/anim/assets/animators/nope.json");
        EXPECT_EQ(e.message(), "file not found (the controller 'nope' of the Animator on 'Model')");
    }
    // A folder where the file should be.
    try {
        // load() takes a full path instead of a controller name, so the folder itself can be
        // passed in.
        eng::AnimatorController::load(WS_SOURCE_DIR "/tests/engine/anim/assets/animators");
        FAIL() << "no error";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.message(), "cannot read file: it is a folder");
    }
}

TEST(AnimatorController, FaultsNameTheFileAndPointer) {
    struct Case {
        const char* json;
        // JSON pointer to the faulty value; "/" stands for the document root, which the error
        // reports as an empty pointer.
        const char* pointer;
        // Only a part of the message, matched as a substring.
        const char* message;
    };
    const Case cases[] = {
        {R"([])", "/", "expected an object"},
        {R"({"states": []})", "/states", "non-empty array"},
        {R"({"transitions": []})", "/", "missing \"states\""},
        {R"({"states": [{"name": "a"}], "extra": 1})", "/extra", "unknown key"},
        {R"({"states": [{"pose": "a"}]})", "/states/0", "missing \"name\""},
        {R"({"states": [{"name": "a"}, {"name": "a"}]})", "/states/1/name", "declared twice"},
        {R"({"states": [{"name": "a", "length": 0}]})", "/states/0/length", "above 0"},
        {R"({"states": [{"name": "a", "loop": 1}]})", "/states/0/loop", "true or false"},
        {R"({"states": [{"name": "a", "lenght": 1}]})", "/states/0/lenght", "unknown key"},
        {R"({"states": [{"name": "a"}], "defaultState": "b"})", "/defaultState",
         "unknown state \"b\""},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "exitTime": 1}]})",
         "/transitions/0/to", "unknown state \"b\""},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "any", "to": "any", "exitTime": 1}]})",
         "/transitions/0/to", "unknown state \"any\""},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a"}]})",
         "/transitions/0", "needs conditions or an exitTime"},
        {R"({"states": [{"name": "a"}], "transitions": [{"to": "a", "exitTime": 1}]})",
         "/transitions/0", "missing \"from\""},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
             "conditions": [{"float": "walk", "greatr": 1}]}]})",
         "/transitions/0/conditions/0/greatr", "unknown key"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
             "conditions": [{"float": "walk"}]}]})",
         "/transitions/0/conditions/0", "exactly one of"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
             "conditions": [{"bool": "work"}]}]})",
         "/transitions/0/conditions/0", "missing \"value\""},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
             "conditions": [{"int": "n", "equals": 1.5}]}]})",
         "/transitions/0/conditions/0/equals", "whole number"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
             "conditions": [{"speed": 1}]}]})",
         "/transitions/0/conditions/0", "expected a condition"},
        {"{\"states\": [\n  {\"name\": \"a\",}\n]}", "/", "invalid JSON at line 2, column 16"},
        {R"({"states": [{"name": "a", "length": 1e300}]})", "/states/0/length",
         "number out of range"},
        {R"({"states": [{"name": "a", "length": 1e400}]})", "/states/0/length",
         "number out of range at line 1, column 37"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
             "conditions": [{"int": "n", "equals": 18446744073709551615}]}]})",
         "/transitions/0/conditions/0/equals", "whole number from -2147483648 to 2147483647"},
        {R"({"states": [{"name": "a"}], "states": []})", "/states", "key 'states' given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            eng::AnimatorController::parse(c.json, "a.json");
            // ADD_FAILURE() records the miss and lets the loop go on, where FAIL() would return
            // and skip the remaining rows.
            ADD_FAILURE() << "no error";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "a.json");
            EXPECT_EQ(e.pointer().empty() ? std::string("/") : e.pointer(), c.pointer);
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
    }
}

}  // namespace

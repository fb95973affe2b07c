// Per-frame hooks run only on the components whose class overrides them, in
// creation order, whatever the mix of classes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace hooktest {

using Log = std::vector<std::string>;
Log* gLog = nullptr;

// No per-frame hook at all.
struct Quiet : eng::Component {
    WS_COMPONENT(Quiet)
};
void Quiet::describe(eng::TypeBuilder<Quiet>&) {}
WS_COMPONENT_IMPL(Quiet)

// A frame step declared private, right after the macro.
struct Stepper : eng::Component {
    WS_COMPONENT(Stepper)
    void onFrame() override { gLog->push_back("stepper:" + object().name); }
};
void Stepper::describe(eng::TypeBuilder<Stepper>&) {}
WS_COMPONENT_IMPL(Stepper)

// Hears one trigger notification only: trigger deliveries reach it.
struct Listener : eng::Component {
    WS_COMPONENT(Listener)
    void onTriggerStay(eng::Collider&) override {}
};
void Listener::describe(eng::TypeBuilder<Listener>&) {}
WS_COMPONENT_IMPL(Listener)

// A class of its own without the macro: inherits the frame step, adds an after-frame step.
struct LateStepper : Stepper {
    void onAfterFrame() override { gLog->push_back("late:" + object().name); }
};

// Does something to the scene in its frame step (once, on the frame it is armed).
struct Actor : eng::Component {
    WS_COMPONENT(Actor)
public:
    std::function<void()> act;
    void onFrame() override {
        gLog->push_back("actor");
        if (auto a = std::move(act)) {
            act = nullptr;
            a();
        }
    }
};
void Actor::describe(eng::TypeBuilder<Actor>&) {}
WS_COMPONENT_IMPL(Actor)

}  // namespace hooktest

namespace {

using eng::Component;
using namespace hooktest;

TEST(HookLists, TheHooksOfAClassAreTheOnesItOrItsBasesOverride) {
    struct Case {
        const char* name;
        uint8_t got, want;
    };
    for (const Case& c : {
             Case{"Quiet", Component::hooksOf<Quiet>(), 0},
             Case{"Stepper", Component::hooksOf<Stepper>(), Component::kHookFrame},
             Case{"LateStepper", Component::hooksOf<LateStepper>(),
                  uint8_t(Component::kHookFrame | Component::kHookAfterFrame)},
             Case{"Listener", Component::hooksOf<Listener>(), Component::kHookTriggers},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
    // The type table's factory and add<T>() both give the component its class's hooks.
    EXPECT_EQ(Quiet::staticType().create()->hooks(), 0);
    eng::Engine engine;
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "hooks"));
    EXPECT_EQ(s.create("a").add<LateStepper>().hooks(),
              Component::kHookFrame | Component::kHookAfterFrame);
    // Made some other way: every hook is called, as before.
    EXPECT_EQ(s.create("b").addComponent(std::make_unique<Quiet>(), true).hooks(),
              Component::kAllHooks);
}

TEST(HookLists, HooksRunInCreationOrderAndDestroyedOnesDropOut) {
    Log log;
    gLog = &log;
    eng::Engine engine;
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "hooks"));
    s.create("a").add<Stepper>();
    s.create("q").add<Quiet>();
    eng::Object& b = s.create("b");
    b.add<LateStepper>();
    s.create("c").add<Stepper>();
    engine.frame(1.0f / 60);  // first frames
    log.clear();
    engine.frame(1.0f / 60);
    EXPECT_EQ(log, (Log{"stepper:a", "stepper:b", "stepper:c", "late:b"}));

    b.destroy();
    engine.frame(1.0f / 60);  // b still runs this frame; destroyed at its end
    s.create("d").add<Stepper>();
    engine.frame(1.0f / 60);
    log.clear();
    engine.frame(1.0f / 60);
    EXPECT_EQ(log, (Log{"stepper:a", "stepper:c", "stepper:d"}));
    gLog = nullptr;
}

// What a hook does to the tree is seen by the rest of the same walk and by later
// frames: components shown, hidden, disabled, destroyed or made during a walk.
TEST(HookLists, AWalkSeesWhatEarlierHooksDidToTheTree) {
    struct Case {
        const char* name;
        // Acts on the scene from the actor's frame step; b and c come after the actor.
        std::function<void(eng::Scene&, eng::Object& b, eng::Object& c)> act;
        Log sameFrame, nextFrame;
    };
    const Case cases[] = {
        {"nothing",
         [](eng::Scene&, eng::Object&, eng::Object&) {},
         {"actor", "stepper:c"},
         {"actor", "stepper:c"}},
        {"shows a started one",
         [](eng::Scene&, eng::Object& b, eng::Object&) { b.setActive(true); },
         {"actor", "stepper:b", "stepper:c"},
         {"actor", "stepper:b", "stepper:c"}},
        {"hides one",
         [](eng::Scene&, eng::Object&, eng::Object& c) { c.setActive(false); },
         {"actor"},
         {"actor"}},
        {"disables one",
         [](eng::Scene&, eng::Object&, eng::Object& c) { c.get<Stepper>()->setEnabled(false); },
         {"actor"},
         {"actor"}},
        {"destroys one",
         [](eng::Scene&, eng::Object&, eng::Object& c) { c.destroy(); },
         {"actor"},
         {"actor"}},
        // Made in a frame step: the after-frame walk of that frame finds it not
        // started yet; from its first frame on it runs, with no other change to the tree.
        {"makes one",
         [](eng::Scene& s, eng::Object&, eng::Object&) { s.create("d").add<LateStepper>(); },
         {"actor", "stepper:c"},
         {"actor", "stepper:c", "stepper:d", "late:d"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Log log;
        gLog = &log;
        eng::Engine engine;
        eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "hooks"));
        Actor& actor = s.create("a").add<Actor>();
        eng::Object& b = s.create("b");
        b.add<Stepper>();
        eng::Object& c = s.create("c");
        c.add<Stepper>();
        engine.frame(1.0f / 60);  // first frames: b has started
        b.setActive(false);
        engine.frame(1.0f / 60);
        engine.frame(1.0f / 60);  // two frames without a change to the tree
        actor.act = [&] { k.act(s, b, c); };
        log.clear();
        engine.frame(1.0f / 60);
        EXPECT_EQ(log, k.sameFrame);
        log.clear();
        engine.frame(1.0f / 60);
        engine.frame(1.0f / 60);
        log.clear();
        engine.frame(1.0f / 60);
        EXPECT_EQ(log, k.nextFrame);
    }
    gLog = nullptr;
}

}  // namespace

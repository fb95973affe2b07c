// Per-frame hooks run only on the components whose class overrides them, in
// creation order, whatever the mix of classes.
#include <gtest/gtest.h>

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

}  // namespace

// Animation events: states of an animator asset call named operations of the
// components on the animator's object or above it.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/TypeInfo.h"

namespace {

constexpr float kDt = 0.125f;  // exact in binary: marks are passed on known frames

// Receives the events; Jump answers by switching the animator to "jump".
struct Receiver : eng::Component {
    WS_COMPONENT(Receiver)
public:
    std::vector<std::pair<std::string, uint64_t>> calls;  // operation, frame
    eng::Ref<eng::Animator> anim;
    void note(const char* what) { calls.emplace_back(what, time().frameCount); }
    void Step() { note("Step"); }
    void Roar() { note("Roar"); }
    void Jump() {
        note("Jump");
        anim->setTrigger("jump");
    }
    void Speed(float) { note("Speed"); }
};
void Receiver::describe(eng::TypeBuilder<Receiver>& b) {
    b.op("Step", &Receiver::Step).op("Roar", &Receiver::Roar).op("Jump", &Receiver::Jump);
    b.op("Speed", &Receiver::Speed);
}
WS_COMPONENT_IMPL(Receiver)

struct EventWorld {
    eng::Engine engine;
    eng::Scene* scene;
    Receiver* receiver;
    eng::Animator* anim;
    // The receiver sits on the root, the animator on its child "Model", as a
    // character's script and its model do.
    EventWorld() {
        engine.service<eng::AssetPaths>().dir = WS_SOURCE_DIR "/tests/engine/anim/assets";
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 0, "events"));
        eng::Object& root = scene->create("Queen");
        receiver = &root.add<Receiver>();
        eng::Object& model = scene->createDormant("Model", &root);
        anim = static_cast<eng::Animator*>(
            &model.addComponent(std::make_unique<eng::Animator>(), false));
        anim->controller = "events";
        scene->awaken(model);
        receiver->anim.reset(anim);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& c : receiver->calls) out.push_back(c.first);
        return out;
    }
};

TEST(AnimationEvents, MarksFireEachCycleOfALoopingState) {
    EventWorld w;
    w.engine.runFrames(3, kDt);
    EXPECT_TRUE(w.names().empty());  // 0.375 of the first cycle
    w.engine.frame(kDt);             // reaches 0.5
    EXPECT_EQ(w.names().size(), 1u);
    w.engine.runFrames(21, kDt);  // 3.125 cycles of "walk": marks at 0.5, 1.5, 2.5
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Step", "Step", "Step"}));
}

TEST(AnimationEvents, EnterEventAtOnceAndEndMarkOnceInAStateThatDoesNotLoop) {
    EventWorld w;
    w.anim->setTrigger("attack");
    w.engine.frame(kDt);  // walk advances, then the transition enters "attack"
    EXPECT_EQ(w.anim->currentState(), "attack");
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Roar"}));
    w.engine.runFrames(7, kDt);
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Roar"}));  // 0.875 of the clip
    w.engine.frame(kDt);  // passes 1.0: Jump, which sets "jump"
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Roar", "Jump"}));
    w.engine.frame(kDt);
    EXPECT_EQ(w.anim->currentState(), "jump");
    w.engine.runFrames(20, kDt);
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Roar", "Jump"}));  // held at the end
}

TEST(AnimationEvents, PlayRunsEnterEventsTheDefaultStateAtCreationDoesNot) {
    EventWorld w;
    EXPECT_TRUE(w.names().empty());
    EXPECT_TRUE(w.anim->play("attack"));
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Roar"}));
}

TEST(AnimationEvents, NoReceiverIsAMissingReferenceAndTheGameGoesOn) {
    EventWorld w;
    w.anim->play("lost");
    w.engine.runFrames(3, kDt);
    EXPECT_EQ(w.engine.missingReferences(), 1u);  // once, when the mark is passed
    // Operations taking an argument are not receivers either.
    w.anim->setTrigger("attack");
    w.engine.frame(kDt);
    EXPECT_EQ(w.anim->currentState(), "attack");
}

TEST(AnimationEvents, FaultsInTheAssetNameThePointer) {
    struct Case {
        const char* json;
        const char* pointer;
    };
    const Case cases[] = {
        {R"({"states": [{"name": "a", "events": {}}]})", "/states/0/events"},
        {R"({"states": [{"name": "a", "events": [{"at": 1}]}]})", "/states/0/events/0"},
        {R"({"states": [{"name": "a", "events": [{"call": "J", "at": -1}]}]})",
         "/states/0/events/0/at"},
        {R"({"states": [{"name": "a", "events": [{"call": "J", "when": 1}]}]})",
         "/states/0/events/0/when"},
    };
    for (const Case& c : cases) {
        try {
            eng::AnimatorController::parse(c.json, "a.json");
            ADD_FAILURE() << c.json;
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.pointer(), c.pointer) << c.json;
        }
    }
}

}  // namespace

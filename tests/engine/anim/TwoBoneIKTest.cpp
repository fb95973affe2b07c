// Two-bone IK: where the joints go for targets in reach, out of reach, at the
// root and straight below; the constraint on a chain of objects, its weight and
// its rig's, and when in the frame it is solved.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/anim/TwoBoneIK.h"
#include "engine/anim/WorldSpace.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"

namespace {

using eng::Vec3;

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(TwoBoneSolve, TableOfTargets) {
    // A leg hip at the origin, thigh 1, shin 1.5, resting bent with its knee up.
    const Vec3 root(0, 0, 0), restMid(0.6f, 0.8f, 0), restTip(1.5f, -0.4f, 0);
    const float upper = 1.0f, lower = 1.5f;
    const Vec3 up(0, 10, 0);
    struct Case {
        const char* name;
        Vec3 target, hint;
        Vec3 tip;  // where the tip must end
    };
    const Case cases[] = {
        {"in reach", {1.2f, -0.9f, 0.5f}, up, {1.2f, -0.9f, 0.5f}},
        {"out of reach: straight toward it", {6, 0, 0}, up, {2.5f, 0, 0}},
        {"at the root: folded along the rest direction", root, up, glm::normalize(restTip) * 0.5f},
        {"straight below, world-up hint", {0, -2, 0}, up, {0, -2, 0}},
        {"hint on the far side", {1.5f, 0, 0}, {0, -10, 0}, {1.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::TwoBoneSolution s =
            eng::solveTwoBone(root, upper, lower, c.target, c.hint, restMid, restTip);
        ASSERT_TRUE(finite(s.mid) && finite(s.tip));
        EXPECT_NEAR(glm::length(s.tip - c.tip), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(s.mid - root), upper, 1e-4f);
        EXPECT_NEAR(glm::length(s.tip - s.mid), lower, 1e-4f);
        // Solving twice gives the same answer: nothing flips from frame to frame.
        const eng::TwoBoneSolution again =
            eng::solveTwoBone(root, upper, lower, c.target, c.hint, restMid, restTip);
        EXPECT_EQ(s.mid, again.mid);
    }
    // The knee bends toward the hint; with the hint on the line to the target (the
    // straight-below case) it keeps the rest pose's side, here up and out along +x.
    const Vec3 target(1.5f, 0, 0);
    EXPECT_GT(eng::solveTwoBone(root, upper, lower, target, up, restMid, restTip).mid.y, 0.5f);
    EXPECT_LT(eng::solveTwoBone(root, upper, lower, target, -up, restMid, restTip).mid.y, -0.5f);
    const Vec3 below = eng::solveTwoBone(root, upper, lower, {0, -2, 0}, up, restMid, restTip).mid;
    EXPECT_GT(below.x, 0.5f);
}

// Moves its target a little every frame step.
struct TargetMover : eng::Component {
    WS_COMPONENT(TargetMover)
public:
    eng::Object* target = nullptr;
    void onFrame() override { target->setPosition(target->position() + Vec3(0.05f, 0.02f, 0)); }
};
void TargetMover::describe(eng::TypeBuilder<TargetMover>&) {}
WS_COMPONENT_IMPL(TargetMover)

// A component that does nothing, but, not being a drawn part, could read its
// object's placement in a step of its own.
struct Probe : eng::Component {
    WS_COMPONENT(Probe)
};
void Probe::describe(eng::TypeBuilder<Probe>&) {}
WS_COMPONENT_IMPL(Probe)

// A chain Hip -> Knee -> Tip built in code, bent at the knee, and a target.
struct Chain {
    eng::Engine engine;
    eng::Scene* scene;
    eng::Object *rig, *hip, *knee, *tip, *target;
    eng::TwoBoneIK* ik;
    Chain() {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 0, "ik"));
        rig = &scene->create("Rig");
        hip = &scene->create("Hip", rig);
        knee = &scene->create("Knee", hip);
        knee->setLocalPosition({0, 0, 1});
        knee->setLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0)));
        tip = &scene->create("Tip", knee);
        tip->setLocalPosition({0, 0, 1});
        target = &scene->create("Target");
        target->setPosition({0, -1, 1});  // where the tip rests
        ik = &hip->add<eng::TwoBoneIK>();
        ik->root = hip;
        ik->mid = knee;
        ik->tip = tip;
        ik->target = target;
    }
    void frame() { engine.frame(1.0f / 60); }
};

TEST(TwoBoneIK, ReachesTheTargetAfterTheFrameStep) {
    Chain c;
    c.target->setPosition({0.5f, -1.2f, 0.8f});
    c.frame();
    EXPECT_NEAR(glm::length(c.tip->position() - c.target->position()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(c.knee->position() - c.hip->position()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(c.tip->position() - c.knee->position()), 1.0f, 1e-4f);

    // A target moved during a frame step is reached in that same frame.
    auto& mover = c.rig->add<TargetMover>();
    mover.target = c.target;
    for (int i = 0; i < 3; ++i) {
        c.frame();
        EXPECT_NEAR(glm::length(c.tip->position() - c.target->position()), 0.0f, 1e-4f);
    }
}

// A chain holding nothing but drawn parts is bent when something reads it, bit for
// bit as a chain that must be bent every frame (one with a component of its own
// below the tip); hiding the constraint bends what it owes first.
TEST(TwoBoneIK, ChainOfDrawnPartsBendsWhenRead) {
    Chain owed, eager;
    eager.tip->add<Probe>();  // may read placements in its own steps: bent at once
    for (Chain* c : {&owed, &eager}) c->target->setPosition({0.5f, -1.2f, 0.8f});
    owed.frame();
    eager.frame();
    EXPECT_TRUE(owed.hip->posePending());
    EXPECT_TRUE(owed.knee->posePending());
    EXPECT_FALSE(eager.hip->posePending());
    auto bits = [](eng::Quat q) {
        std::array<uint32_t, 4> b;
        std::memcpy(b.data(), &q, sizeof q);
        return b;
    };
    // Read through the tip: both bones are bent, as the eager chain's are.
    const Vec3 tip = owed.tip->position();
    EXPECT_FALSE(owed.hip->posePending());
    EXPECT_FALSE(owed.knee->posePending());
    EXPECT_EQ(bits(owed.hip->localRotation()), bits(eager.hip->localRotation()));
    EXPECT_EQ(bits(owed.knee->localRotation()), bits(eager.knee->localRotation()));
    EXPECT_EQ(tip, eager.tip->position());
    EXPECT_NEAR(glm::length(tip - owed.target->position()), 0.0f, 1e-4f);
    // Owed again, then the constraint is switched off: the bend it owed is made.
    owed.target->setPosition({-0.4f, -1.0f, 1.1f});
    owed.frame();
    ASSERT_TRUE(owed.hip->posePending());
    owed.ik->setEnabled(false);
    EXPECT_FALSE(owed.hip->posePending());
    EXPECT_NEAR(glm::length(owed.tip->position() - owed.target->position()), 0.0f, 1e-4f);
}

// Pointed at other bones while a bend is owed, the constraint lets the old ones go:
// none is left waiting on it, before or after it is destroyed.
TEST(TwoBoneIK, RewiredWhileOwedLetsTheOldBonesGo) {
    Chain c;
    c.target->setPosition({0.5f, -1.2f, 0.8f});
    c.frame();
    ASSERT_TRUE(c.hip->posePending());
    eng::Object& hip2 = c.scene->create("Hip2", c.rig);
    eng::Object& knee2 = c.scene->create("Knee2", &hip2);
    knee2.setLocalPosition({0, 0, 1});
    eng::Object& tip2 = c.scene->create("Tip2", &knee2);
    tip2.setLocalPosition({0, 0, 1});
    c.ik->root = &hip2;
    c.ik->mid = &knee2;
    c.ik->tip = &tip2;
    c.frame();
    EXPECT_FALSE(c.hip->posePending());
    EXPECT_FALSE(c.knee->posePending());
    c.scene->destroy(*c.ik);
    c.frame();
    EXPECT_FALSE(hip2.posePending());
    EXPECT_TRUE(std::isfinite(c.tip->position().x));
    EXPECT_NEAR(glm::length(tip2.position() - c.target->position()), 0.0f, 1e-4f);
}

TEST(TwoBoneIK, WeightsBlendFromTheBindPose) {
    struct Case {
        float weight, rigWeight;
        bool rigLive;
        float wantFromTarget;  // 0: reached; <0: left at the bind pose
    };
    for (Case k : {Case{1, 1, true, 0}, Case{0, 1, true, -1}, Case{1, 0, true, -1},
                   Case{1, 1, false, -1}, Case{0.5f, 1, true, 0.5f}, Case{1, 0.5f, true, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << k.weight << " " << k.rigWeight << " " << k.rigLive);
        Chain c;
        auto& rig = c.rig->add<eng::IKRig>();
        rig.weight = k.rigWeight;
        rig.setEnabled(k.rigLive);
        c.ik->weight = k.weight;
        const Vec3 bindTip = c.tip->position();
        c.target->setPosition({1.0f, -0.5f, 0.8f});
        c.frame();
        c.frame();  // solving again from the bind pose does not creep
        const float fromTarget = glm::length(c.tip->position() - c.target->position());
        if (k.wantFromTarget == 0) {
            EXPECT_NEAR(fromTarget, 0.0f, 1e-4f);
        } else if (k.wantFromTarget < 0) {
            EXPECT_NEAR(glm::length(c.tip->position() - bindTip), 0.0f, 1e-5f);
        } else {
            EXPECT_GT(fromTarget, 0.05f);
            EXPECT_GT(glm::length(c.tip->position() - bindTip), 0.05f);
        }
    }
}

TEST(TwoBoneIK, MissingTargetEndsOnlyThatSolve) {
    Chain c;
    c.scene->destroy(*c.target);
    c.frame();
    c.frame();
    EXPECT_GE(c.scene->missingReferences(), 1u);
    EXPECT_TRUE(finite(c.tip->position()));
}

TEST(WorldSpace, LeavesItsModelAndGoesWithIt) {
    eng::Engine engine;
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "ws"));
    eng::Object& model = s.createDormant("Model");
    model.setPosition({2, 0, 0});
    eng::Object& targets = s.createDormant("Targets", &model);
    targets.setLocalPosition({0, 0, 1});
    targets.addComponent(std::make_unique<eng::WorldSpace>(), false);
    s.awaken(model);
    EXPECT_EQ(targets.parent(), nullptr);
    EXPECT_EQ(targets.position(), Vec3(2, 0, 1));
    model.setPosition({5, 0, 0});  // the model walks on; the targets stay
    engine.frame(1.0f / 60);
    EXPECT_EQ(targets.position(), Vec3(2, 0, 1));
    eng::Ref<eng::Object> ref(&targets);
    s.destroy(model);
    engine.frame(1.0f / 60);
    engine.frame(1.0f / 60);
    engine.frame(1.0f / 60);
    EXPECT_FALSE(ref);
}

}  // namespace

TEST(TwoBoneIK, SolvesAgainWhenAnythingItReadsMovesAndOnlyThen) {
    struct Case {
        const char* name;
        std::function<void(Chain&)> change;
        bool reached;  // false: back at the bind pose
    };
    const Case cases[] = {
        {"the target's parent moved",
         [](Chain& c) {
             eng::Object& holder = c.scene->create("Holder");
             c.target->setParent(&holder);
             c.frame();
             holder.setLocalPosition({0.3f, 0.2f, -0.1f});
         },
         true},
        {"the rig above the root moved",
         [](Chain& c) {
             c.rig->setLocalPosition({0, 0.4f, 0});
         },
         true},
        {"the root turned by other code",
         [](Chain& c) { c.hip->setLocalRotation(glm::angleAxis(0.5f, Vec3(0, 1, 0))); }, true},
        {"the tip's bone got longer",
         [](Chain& c) {
             c.tip->setLocalPosition({0, 0, 1.2f});
         },
         true},
        {"another target",
         [](Chain& c) {
             eng::Object& t = c.scene->create("Other");
             t.setPosition({-0.4f, -1.1f, 0.6f});
             // A solve after it was placed: it has not moved since, yet it is another input.
             c.target->setPosition(c.target->position() + Vec3(0.01f, 0, 0));
             c.frame();
             c.target = &t;
             c.ik->target = &t;
         },
         true},
        {"weight to 0", [](Chain& c) { c.ik->weight = 0; }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chain c;
        const Vec3 bindTip = c.tip->position();
        c.target->setPosition({0.5f, -1.2f, 0.8f});
        c.frame();
        // Nothing moved: the chain keeps its pose and nothing is written.
        const uint64_t clock = eng::Object::transformClock();
        c.frame();
        EXPECT_EQ(eng::Object::transformClock(), clock);
        k.change(c);
        c.frame();
        if (k.reached) {
            EXPECT_NEAR(glm::length(c.tip->position() - c.target->position()), 0.0f, 1e-4f);
        } else {
            EXPECT_NEAR(glm::length(c.tip->position() - bindTip), 0.0f, 1e-5f);
        }
    }
}

/*
 * Drives a scene frame by frame and compares the hooks its components log with the expected order,
 * from creation through physics and frame steps to destruction. Most tests build a World, add
 * Recorders that log "name:hook" to its shared log, and clear that log before the part they check.
 * A frame of 0.02 seconds is used throughout because it equals one physics step. Later tests cover
 * missing references, clocks, component lookup and the placement of objects under a parent.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using coretest::Log;
using coretest::Recorder;
using coretest::World;

namespace {
// Shorter than the 0.02 second physics step, so some of these frames run no step at all.
constexpr float kFrame = 1.0f / 60.0f;
}

TEST(Lifecycle, FirstFrameRunsBeforeFirstPhysicsStepThenFrameOrder) {
    World w;
    w.recorder("a");
    // Both hooks have run before any frame; only the first-frame hook waits for the engine.
    EXPECT_EQ(w.log, (Log{"a:create", "a:enable"}));
    w.log.clear();
    w.engine.frame(0.02f);  // exactly one physics step
    EXPECT_EQ(w.log, (Log{"a:first", "a:physics", "a:frame", "a:after"}));
    w.log.clear();
    w.engine.frame(0.01f);  // not enough for a step
    EXPECT_EQ(w.log, (Log{"a:frame", "a:after"}));
    w.log.clear();
    w.engine.frame(0.01f);  // the accumulator reaches one step
    EXPECT_EQ(w.log, (Log{"a:physics", "a:frame", "a:after"}));
}

TEST(Lifecycle, AllCreationHooksOfATreeRunBeforeItsEnableHooks) {
    World w;
    // Built dormant so that each recorder has its log and name before its first hook runs.
    // Awakening then goes over the whole tree once for creation and again for enabling, so an
    // enable hook can count on every object of the tree being created.
    eng::Object& root = w.scene->createDormant("root");
    eng::Object& child = w.scene->createDormant("child", &root);
    for (eng::Object* o : {&root, &child}) {
        auto& r = static_cast<Recorder&>(o->addComponent(std::make_unique<Recorder>(), false));
        r.log = &w.log;
        r.tagName = o->name;
    }
    w.scene->awaken(root);
    EXPECT_EQ(w.log, (Log{"root:create", "child:create", "root:enable", "child:enable"}));
}

TEST(Lifecycle, HiddenObjectDefersFirstFrameUntilShown) {
    World w;
    // Hidden from the start: the creation hook still runs, but enabling and the first frame wait
    // until the object is shown.
    Recorder& r = w.recorder("h", nullptr, false);
    EXPECT_EQ(w.log, (Log{"h:create"}));
    w.engine.runFrames(3, 0.02f);
    EXPECT_EQ(w.log, (Log{"h:create"}));
    w.log.clear();
    r.object().setActive(true);  // enable hook runs inside the call
    EXPECT_EQ(w.log, (Log{"h:enable"}));
    w.engine.frame(0.02f);
    EXPECT_EQ(w.log, (Log{"h:enable", "h:first", "h:physics", "h:frame", "h:after"}));
    w.log.clear();
    // Hiding and showing again repeats the disable and enable hooks, but the first frame stays
    // done.
    r.object().setActive(false);
    r.object().setActive(true);
    w.engine.frame(0.02f);  // no second first-frame step
    EXPECT_EQ(w.log, (Log{"h:disable", "h:enable", "h:physics", "h:frame", "h:after"}));
}

TEST(Lifecycle, HidingAParentHidesChildrenAndDisabledComponentsStayQuiet) {
    World w;
    Recorder& parent = w.recorder("p");
    Recorder& child = w.recorder("c", &parent.object());
    w.engine.frame(0.02f);
    w.log.clear();
    // The child is switched off by itself, so showing the parent again must not revive it: the log
    // gains entries for p only.
    child.setEnabled(false);
    EXPECT_EQ(w.log, (Log{"c:disable"}));
    parent.object().setActive(false);
    parent.object().setActive(true);
    EXPECT_EQ(w.log, (Log{"c:disable", "p:disable", "p:enable"}));
    EXPECT_FALSE(child.isLive());
}

TEST(Lifecycle, DestroyHappensAtTheEndOfTheFrame) {
    World w;
    Recorder& a = w.recorder("a");
    Recorder& b = w.recorder("b", &a.object());
    w.engine.frame(0.02f);
    // Handles are taken before the destroy, to watch them turn empty once the objects are really
    // gone.
    eng::Ref<eng::Object> ha = a.object().ref();
    eng::Ref<Recorder> hb(&b);
    w.log.clear();
    a.object().destroy();
    EXPECT_TRUE(ha);  // still there until the frame ends
    EXPECT_TRUE(hb);
    EXPECT_TRUE(w.log.empty());
    w.engine.frame(0.02f);
    // Once marked, neither object gets another physics or frame step. All disable hooks run before
    // the first destroy hook, parent before child, and the child goes although only its parent was
    // destroyed.
    EXPECT_EQ(w.log, (Log{"a:disable", "b:disable", "a:destroy", "b:destroy"}));
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hb);
    EXPECT_EQ(ha.get(), nullptr);
    EXPECT_EQ(w.scene->objectCount(), 0u);
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
    World w;
    Recorder& a = w.recorder("a");
    eng::Object& o = a.object();
    // Only the component is marked, so the reference o stays valid after the frame.
    w.scene->destroy(a);
    w.engine.frame(0.02f);
    EXPECT_EQ(o.get<Recorder>(), nullptr);
    EXPECT_EQ(w.scene->objectCount(), 1u);
}

TEST(Lifecycle, SceneLoadReplacesTheSceneAtTheEndOfTheFrame) {
    Log log;  // outlives the engine, whose teardown still logs
    std::vector<int> loaded;
    eng::Engine e;
    e.setSceneFactory([&](eng::Engine& en, int index) {
        auto s = std::make_unique<eng::Scene>(en, index, "s" + std::to_string(index));
        // The log is attached after add, so hooks that ran inside add leave no entry.
        auto& r = s->create("r").add<Recorder>();
        r.log = &log;
        r.tagName = "s" + std::to_string(index);
        return s;
    });
    // Registered before the first load, so that scene 0 is reported too.
    e.onSceneLoaded.push_back([&](eng::Scene& s) { loaded.push_back(s.buildIndex()); });
    e.loadSceneNow(0);
    e.frame(0.02f);
    // Unlike loadSceneNow, this only queues the change: scene 0 stays active and gets one more
    // full frame before scene 2 replaces it.
    e.loadScene(2);
    EXPECT_EQ(e.activeSceneIndex(), 0);
    log.clear();
    e.frame(0.02f);
    EXPECT_EQ(e.activeSceneIndex(), 2);
    EXPECT_EQ(loaded, (std::vector<int>{0, 2}));
    // The old scene's frame finished before it was torn down.
    EXPECT_EQ(log, (Log{"s0:physics", "s0:frame", "s0:after", "s0:disable", "s0:destroy"}));
}

TEST(Lifecycle, MissingReferenceEndsOnlyTheStepAtHand) {
    World w;
    Recorder& a = w.recorder("a");
    Recorder& b = w.recorder("b");
    a.invoke("UseTarget", 0.0f);
    w.engine.frame(0.02f);
    w.engine.frame(0.02f);
    EXPECT_EQ(w.engine.missingReferences(), 1u);
    // One physics step for each of the two frames: the miss in a cost b nothing.
    EXPECT_EQ(b.physicsSteps, 2);  // the rest of the frame went on
}

// Each distinct miss is reported once, naming the object and component whose step
// it was; the count goes on counting every miss.
TEST(Lifecycle, MissingReferencesAreReportedOncePerCause) {
    World w;
    eng::Object& parent = w.scene->create("rig");
    Recorder& a = w.recorder("a", &parent);
    Recorder& b = w.recorder("b");
    std::vector<eng::MissingReport> reports;
    w.engine.onMissingReference.subscribe(
        [](void* out, const eng::MissingReport& r) {
            static_cast<std::vector<eng::MissingReport>*>(out)->push_back(r);
        },
        &reports);
    // Three rounds with two recorders make six misses but only two distinct causes, hence a count
    // of 6 and two reports. The object is named by its path, so a under rig reads "rig/a".
    for (int i = 0; i < 3; ++i) {
        a.invoke("UseTarget", 0.0f);
        b.invoke("UseTarget", 0.0f);
        w.engine.frame(0.02f);
        w.engine.frame(0.02f);
    }
    EXPECT_EQ(w.engine.missingReferences(), 6u);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].object, "rig/a");
    EXPECT_EQ(reports[0].component, "Recorder");
    EXPECT_EQ(reports[0].what, "missing reference (object)");
    EXPECT_EQ(reports[1].object, "b");
}

TEST(Lifecycle, PhysicsStepsPerFrameAreCappedAndTimeScaleApplies) {
    World w;
    Recorder& a = w.recorder("a");
    w.engine.time().maxPhysicsStepsPerFrame = 4;
    w.engine.frame(0.25f);  // 12.5 steps due, capped at 4
    EXPECT_EQ(a.physicsSteps, 4);
    // With the backlog kept, this frame would run four more steps and reach 8; dropping it leaves
    // just the one step due now, 4 + 1 = 5.
    w.engine.frame(0.02f);  // the dropped steps are not caught up
    EXPECT_EQ(a.physicsSteps, 5);
    // A zero scale stops game time and with it physics, while the unscaled clock goes on: 0.25 +
    // 0.02 plus ten frames.
    w.engine.time().timeScale = 0.0f;
    w.engine.runFrames(10, kFrame);
    EXPECT_EQ(a.physicsSteps, 5);
    EXPECT_NEAR(w.engine.time().unscaledTime, 0.27 + 10 * kFrame, 1e-6);
}

TEST(Lifecycle, PhysicsStepsAtSixtyFramesASecond) {
    World w;
    Recorder& a = w.recorder("a");
    w.engine.runFrames(60, kFrame);  // one second
    // 1 / 0.02 = 50. The sixty rounded frame times must not lose the last step by adding up to
    // slightly less than a second.
    EXPECT_EQ(a.physicsSteps, 50);
}

TEST(Lifecycle, DeltaTimeIsTheStepInsideAPhysicsStep) {
    struct Probe : Recorder {
        float inStep = 0, inFrame = 0;
        void onPhysicsStep() override { inStep = deltaTime(); }
        void onFrame() override { inFrame = deltaTime(); }
    };
    World w;
    auto& p = w.scene->create("p").add<Probe>();
    // Long enough for two steps of 0.02, so the step length and the frame length cannot be
    // confused.
    w.engine.frame(0.05f);
    EXPECT_FLOAT_EQ(p.inStep, 0.02f);
    EXPECT_FLOAT_EQ(p.inFrame, 0.05f);
}

TEST(Lifecycle, FindingComponents) {
    World w;
    Recorder& root = w.recorder("root");
    Recorder& shown = w.recorder("shown", &root.object());
    Recorder& hidden = w.recorder("hidden", &root.object(), false);
    EXPECT_EQ(root.object().get<Recorder>(), &root);
    // The search includes the object it starts from and leaves out hidden ones unless asked for
    // them.
    auto all = root.object().getAllInChildren<Recorder>();
    EXPECT_EQ(all, (std::vector<Recorder*>{&root, &shown}));
    auto withHidden = root.object().getAllInChildren<Recorder>(true);
    EXPECT_EQ(withHidden, (std::vector<Recorder*>{&root, &shown, &hidden}));
    // Starting at a hidden object finds nothing, not even its own component, whereas the path
    // lookup below does reach it.
    EXPECT_EQ(hidden.object().getInChildren<Recorder>(), nullptr);
    EXPECT_EQ(w.scene->find("root/hidden"), &hidden.object());
    EXPECT_EQ(w.scene->findAll<Recorder>().size(), 2u);
}

TEST(Transform, ReparentingKeepsTheWorldPlacement) {
    World w;
    eng::Object& a = w.scene->create("a");
    eng::Object& b = w.scene->create("b");
    a.setPosition({1, 2, 3});
    a.setLocalRotation(eng::eulerDegrees({0, 90, 0}));
    a.setLocalScale({2, 2, 2});
    b.setPosition({5, 0, 0});
    // Keeping the world placement means new local values: under a parent that is moved, turned and
    // doubled in size, b ends up at local (1.5, -1, 2) with scale 0.5.
    b.setParent(&a, true);
    EXPECT_NEAR(glm::distance(b.position(), eng::Vec3(5, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(b.lossyScale() - eng::Vec3(1)), 0.0f, 1e-5f);
    b.setParent(nullptr, true);
    EXPECT_NEAR(glm::distance(b.position(), eng::Vec3(5, 0, 0)), 0.0f, 1e-5f);
    // +z forward; a quarter turn about y faces +x.
    EXPECT_NEAR(glm::distance(a.forward(), eng::Vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST(Transform, LookRotationAndNormalize) {
    // A vector this short has no usable direction and counts as zero.
    EXPECT_EQ(eng::normalizeOrZero(eng::Vec3(0.000001f, 0, 0)), eng::Vec3(0));
    // The direction need not have length 1. Up must stay up, so this is a half turn about y, not
    // about x.
    eng::Quat q = eng::lookRotation({0, 0, -2});
    EXPECT_NEAR(glm::distance(q * eng::Vec3(0, 0, 1), eng::Vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(q * eng::Vec3(0, 1, 0), eng::Vec3(0, 1, 0)), 0.0f, 1e-5f);
    // No direction at all gives the identity rotation.
    eng::Quat id = eng::lookRotation({0, 0, 0});
    EXPECT_FLOAT_EQ(id.w, 1.0f);
}

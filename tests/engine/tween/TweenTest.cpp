/*
 * Drives the tween system with a fixed frame of 1/60 s and checks values, callbacks and active
 * counts at exact frame numbers. World builds an engine with a scene and its tween system; a test
 * starts tweens on objects, steps frames and compares. Options such as ease, delay or loops are
 * chained on the handle returned by the start call, before the next frame runs. The later tests
 * cover how tweens end: by completion, by cancelling, with their object, or from inside a callback
 * that starts or cancels others.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Tween.h"

namespace {

using eng::Axis;
using eng::Ease;
using eng::Object;
using eng::Quat;
using eng::Vec3;
using eng::Vec4;

// Durations below are chosen to be whole numbers of frames: 0.1 s is 6, 0.25 s is 15 and 0.5 s is
// 30.
constexpr float kFrame = 1.0f / 60.0f;

// An engine with one empty scene and its tween system.
struct World {
    // Has to stay the first member. Members are initialised in declaration order, and the scene is
    // made from the engine and the tween system from the scene.
    eng::Engine engine;
    eng::Scene& scene;
    eng::TweenSystem& tw;
    World()
        : scene(engine.setScene(std::make_unique<eng::Scene>(engine, 0, "tweens"))),
          tw(eng::tweens(scene)) {}
    Object& object(const std::string& name = "o", Vec3 at = Vec3(0)) {
        Object& o = scene.create(name);
        o.setPosition(at);
        return o;
    }
    void frames(int n) { engine.runFrames(n, kFrame); }
};

void expectNear(Vec3 a, Vec3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. The dot is the cosine of half the angle between the two, which makes it coarse near 1:
// a tolerance of 1e-5 still accepts about half a degree.
void expectSameRotation(Quat a, Quat b, float tol = 1e-5f) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, tol);
}

TEST(Tween, ReachesItsTargetExactlyAtItsDurationAndCompletesOnce) {
    World w;
    Object& o = w.object();
    int updates = 0, completions = 0;
    const Vec3 target(3, -1, 2);
    w.tw.move(o, target, 0.25f).ease(Ease::InSine).onUpdate([&] { ++updates; }).onComplete([&] {
        ++completions;
        EXPECT_EQ(o.position(), target);  // the last update came first
    });
    EXPECT_EQ(w.tw.activeCount(), 1u);
    EXPECT_TRUE(w.tw.isTweening(o));

    w.frames(6);  // 0.1 s
    // 0.1 s of 0.25 s is progress 0.4, and starting from the origin the position is the target
    // times the eased value.
    expectNear(o.position(), target * eng::ease(Ease::InSine, 0.4f));
    w.frames(8);  // 14 frames: one short
    EXPECT_EQ(completions, 0);
    EXPECT_NE(o.position(), target);
    w.frames(1);
    EXPECT_NEAR(w.engine.time().time, 0.25, 1e-6);
    // Exact equality, so the last step has to land on the target itself and not on a sum with
    // rounding errors.
    EXPECT_EQ(o.position(), target);
    EXPECT_EQ(completions, 1);
    // One update on each of the 15 frames, the completing one included, and none in the ten frames
    // afterwards.
    EXPECT_EQ(updates, 15);
    w.frames(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates, 15);
    EXPECT_EQ(w.tw.activeCount(), 0u);
    EXPECT_FALSE(w.tw.isTweening(o));
}

TEST(Tween, EveryPropertyEndsExactlyOnItsTarget) {
    struct Case {
        const char* name;
        // Starts the tween on an object placed at (2, 1, 1); the half way values in the table
        // follow from that place.
        std::function<void(World&, Object&)> start;
        std::function<void(Object&)> halfWay;  // after 0.25 s of 0.5 s, linear
        std::function<void(Object&)> end;
    };
    struct Painted {
        Vec4 color{1, 0, 0, 1};
        float number = 0;
    };
    // Shared by the colour and value cases and captured by reference, so it has to be declared
    // before the table and outlive it.
    Painted paint;  // stands in for a renderer's colour and a text's number
    const Quat turned = eng::eulerDegrees({0, 90, 0});
    const std::vector<Case> cases = {
        {"move",
         [](World& w, Object& o) {
             w.tw.move(o, {4, 2, 0}, 0.5f);
         },
         [](Object& o) {
             // From (2, 1, 1) to (4, 2, 0), half way is the mean of the two: (3, 1.5, 0.5).
             expectNear(o.position(), {3, 1.5f, 0.5f});
         },
         [](Object& o) { EXPECT_EQ(o.position(), Vec3(4, 2, 0)); }},
        {"moveLocal",
         [](World& w, Object& o) {
             w.tw.moveLocal(o, {0, 0, 1.5f}, 0.5f);
         },
         [](Object& o) {
             expectNear(o.localPosition(), {1, 0.5f, 1.25f});
         },
         [](Object& o) { EXPECT_EQ(o.localPosition(), Vec3(0, 0, 1.5f)); }},
        {"moveY",
         [](World& w, Object& o) {
             // This callback pushes x by 0.1 per frame while the tween runs, 1.5 in 15 frames and
             // 3 in 30, so x goes from 2 to 3.5 and then 5. A moveY that stored the whole start
             // position would write the old x back and undo the pushes.
             w.tw.moveY(o, 3, 0.5f).onUpdate([&o] {
                 o.setPosition(o.position() + Vec3(0.1f, 0, 0));
             });
         },
         // Only the height is the tween's; someone else moves x meanwhile.
         [](Object& o) {
             expectNear(o.position(), {3.5f, 2, 1}, 1e-4f);
         },
         [](Object& o) {
             EXPECT_EQ(o.position().y, 3.0f);
             EXPECT_NEAR(o.position().x, 5.0f, 1e-4f);
         }},
        {"rotate", [&](World& w, Object& o) { w.tw.rotate(o, turned, 0.5f); },
         [](Object& o) {
             expectSameRotation(o.rotation(), eng::eulerDegrees({0, 45, 0}));
         },
         [&](Object& o) { expectSameRotation(o.rotation(), turned, 1e-6f); }},
        {"rotateLocal", [&](World& w, Object& o) { w.tw.rotateLocal(o, turned, 0.5f); },
         [](Object& o) {
             expectSameRotation(o.localRotation(), eng::eulerDegrees({0, 45, 0}));
         },
         [&](Object& o) { expectSameRotation(o.localRotation(), turned, 1e-6f); }},
        {"rotateAxis", [](World& w, Object& o) { w.tw.rotateAxis(o, Axis::Z, 120, 0.5f); },
         [](Object& o) {
             expectSameRotation(o.localRotation(), eng::eulerDegrees({0, 0, 60}));
         },
         [](Object& o) {
             expectSameRotation(o.localRotation(), eng::eulerDegrees({0, 0, 120}), 1e-6f);
         }},
        {"scale", [](World& w, Object& o) { w.tw.scale(o, Vec3(0), 0.5f); },
         [](Object& o) { expectNear(o.localScale(), Vec3(0.5f)); },
         [](Object& o) { EXPECT_EQ(o.localScale(), Vec3(0)); }},
        {"color",
         [&](World& w, Object& o) {
             // The first function supplies the start colour and the second receives each mixed
             // one. Red goes from 1 to 0 and so passes 0.5 half way.
             w.tw.color(
                 o, [&] { return paint.color; }, [&](Vec4 c) { paint.color = c; },
                 Vec4(0, 0, 1, 0.5f), 0.5f);
         },
         [&](Object&) { EXPECT_NEAR(paint.color.r, 0.5f, 1e-5f); },
         [&](Object&) { EXPECT_EQ(paint.color, Vec4(0, 0, 1, 0.5f)); }},
        {"value",
         [&](World& w, Object& o) {
             w.tw.value(o, 10, 20, 0.5f, [&](float v) { paint.number = v; });
         },
         [&](Object&) { EXPECT_NEAR(paint.number, 15, 1e-4f); },
         [&](Object&) { EXPECT_EQ(paint.number, 20.0f); }},
        {"path",
         [](World& w, Object& o) {
             // The curve runs from (0, 0, 0) to (4, 0, 8). The points are symmetric about the
             // middle one, so half of the length falls on (2, 3, 4). The object's own place at (2,
             // 1, 1) plays no part.
             w.tw.path(o, {{0, 0, -2}, {0, 0, 0}, {2, 3, 4}, {4, 0, 8}, {4, 0, 10}}, 0.5f);
         },
         [](Object& o) {
             expectNear(o.position(), {2, 3, 4}, 2e-3f);
         },
         [](Object& o) { EXPECT_EQ(o.position(), Vec3(4, 0, 8)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps the clock at zero and leaves no tween behind from the case
        // before.
        World w;
        Object& o = w.object("o", {2, 1, 1});
        c.start(w, o);
        w.frames(15);
        c.halfWay(o);
        w.frames(15);
        c.end(o);
        EXPECT_FALSE(w.tw.isTweening(o));
    }
}

TEST(Tween, RotateAxisTurnsOneEulerAngleAndKeepsTheOthers) {
    World w;
    Object& fly = w.object();
    fly.setLocalRotation(eng::eulerDegrees({0, 40, 0}));  // heading somewhere
    w.tw.rotateAxis(fly, Axis::X, -90, 0.5f).ease(Ease::OutSine);
    w.frames(15);
    // OutSine at 0.5 is sin(45 degrees), about 0.707, so the X angle is near -63.6 degrees while
    // the 40 degrees about Y stay.
    expectSameRotation(fly.localRotation(),
                       eng::eulerDegrees({-90 * eng::ease(Ease::OutSine, 0.5f), 40, 0}));
    w.frames(15);
    expectSameRotation(fly.localRotation(), eng::eulerDegrees({-90, 40, 0}));

    // The angle goes literally from its value to the target: a full turn is a turn.
    Object& coin = w.object("coin");
    coin.setLocalRotation(eng::eulerDegrees({10, 0, 20}));
    // A blend between start and end rotations would not move at all here, because 0 and 360
    // degrees are the same rotation. Half way the coin must stand at 180 degrees, which shows that
    // the angle itself is what changes.
    w.tw.rotateAxis(coin, Axis::Y, 360, 1.0f);
    w.frames(30);
    expectSameRotation(coin.localRotation(), eng::eulerDegrees({10, 180, 20}));
    w.frames(30);
    expectSameRotation(coin.localRotation(), eng::eulerDegrees({10, 0, 20}));
}

TEST(Tween, DelayWaitsAndTheStartIsTakenAfterIt) {
    World w;
    Object& o = w.object();
    int completions = 0;
    // The delay takes 30 frames and the move 15, so completion belongs on frame 45.
    w.tw.move(o, {0, 0, 10}, 0.25f).delay(0.5f).onComplete([&] { ++completions; });
    w.frames(15);
    o.setPosition({0, 0, 5});  // moved by someone else while the tween waits
    w.frames(15);              // 0.5 s: the delay is over, nothing moved yet
    EXPECT_EQ(o.position(), Vec3(0, 0, 5));
    // A tween that is still waiting already counts as active on its object.
    EXPECT_TRUE(w.tw.isTweening(o));
    w.frames(6);
    // 6 of 15 frames is progress 0.4, and 5 + 0.4 * (10 - 5) = 7. A start taken when the tween was
    // created would give 4.
    expectNear(o.position(), {0, 0, 7}, 1e-4f);  // from 5, not from 0
    w.frames(8);
    EXPECT_EQ(completions, 0);
    w.frames(1);  // 0.75 s
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(o.position(), Vec3(0, 0, 10));
}

TEST(Tween, LoopsPlayFromTheSameStartAndCompleteAfterTheLast) {
    World w;
    Object& o = w.object();
    std::vector<float> seen;
    int completions = 0;
    // One play lasts 6 frames. After 9 frames the second play is half done, and after 18 the third
    // ends.
    w.tw.value(o, 0, 1, 0.1f, [&](float v) { seen.push_back(v); }).loops(3).onComplete([&] {
        ++completions;
    });
    w.frames(9);  // 0.15 s: half way through the second play
    EXPECT_NEAR(seen.back(), 0.5f, 1e-4f);
    w.frames(8);
    EXPECT_EQ(completions, 0);
    w.frames(1);  // 0.3 s
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(seen.back(), 1.0f);
    // Three plays of 6 updates: a loop boundary neither adds an update nor swallows one.
    EXPECT_EQ(seen.size(), 18u);

    // The nest's shake: 25 plays of 0.1 s toward an offset, back home at the end.
    Object& nest = w.object("nest", {1, 2, 3});
    const Vec3 home = nest.position();
    bool done = false;
    w.tw.move(nest, home + Vec3(0.1f), 0.1f).ease(Ease::Shake).loops(25).onComplete([&] {
        done = true;
    });
    float farthest = 0;
    // Stepping single frames allows the distance to be sampled after each. 25 plays of 6 frames
    // make 150, so 149 is one short of the end.
    for (int i = 0; i < 149; ++i) {
        w.frames(1);
        farthest = std::max(farthest, glm::length(nest.position() - home));
    }
    EXPECT_FALSE(done);
    // The full offset (0.1, 0.1, 0.1) is about 0.173 long, so more than 0.1 proves that the object
    // really swung out.
    EXPECT_GT(farthest, 0.1f);
    w.frames(1);  // 2.5 s after the start
    EXPECT_TRUE(done);
    // Shake ends at its start value, so this compares with home and not with the target, and
    // without a tolerance.
    EXPECT_EQ(nest.position(), home);

    // loops(-1) plays until cancelled.
    Object& spinner = w.object("spinner");
    auto t = w.tw.rotateAxis(spinner, Axis::Y, 90, 0.1f).loops(-1);
    // 10 s, or a hundred plays of 0.1 s, without ending by itself.
    w.frames(600);
    EXPECT_TRUE(t.isActive());
    t.cancel();
    EXPECT_FALSE(t.isActive());
}

TEST(Tween, PunchPulsesAndSettlesExactlyOnTheStart) {
    World w;
    Object& model = w.object();
    model.setLocalScale(Vec3(0.8f));
    float biggest = 0;
    bool done = false;
    w.tw.scale(model, Vec3(1.1f), 0.75f)
        .ease(Ease::Punch)
        .onUpdate([&] { biggest = std::max(biggest, model.localScale().x); })
        .onComplete([&] { done = true; });
    w.frames(45);
    EXPECT_TRUE(done);
    // The crest comes at a tenth of 0.75 s, which is 0.075 s and falls between frames 4 and 5. The
    // largest value seen is therefore a little under 1.1, which the tolerance allows for.
    EXPECT_NEAR(biggest, 1.1f, 0.01f);  // the crest reaches the target
    EXPECT_EQ(model.localScale(), Vec3(0.8f));
}

TEST(Tween, RealTimeTweensRunWhileGameTimeStands) {
    World w;
    // Game time stands still while frames go on, so a tween on game time makes no progress at all.
    w.engine.time().timeScale = 0;
    Object& a = w.object("a");
    Object& b = w.object("b");
    bool realDone = false, gameDone = false;
    w.tw.scale(a, Vec3(2), 0.5f).ease(Ease::InOutSine).realTime().onComplete([&] {
        realDone = true;
    });
    w.tw.scale(b, Vec3(2), 0.5f).onComplete([&] { gameDone = true; });
    w.frames(30);
    EXPECT_TRUE(realDone);
    EXPECT_EQ(a.localScale(), Vec3(2));
    EXPECT_FALSE(gameDone);
    EXPECT_EQ(b.localScale(), Vec3(1));

    // At half speed the game-time tween takes twice as many frames.
    w.engine.time().timeScale = 0.5f;
    // At half speed 60 frames are 0.5 s of game time. The 30 frames with time standing still must
    // not count, and 59 is one short.
    w.frames(59);
    EXPECT_FALSE(gameDone);
    w.frames(1);
    EXPECT_TRUE(gameDone);
}

TEST(Tween, CancelStopsWithoutCompletion) {
    World w;
    Object& head = w.object("head");
    Object& other = w.object("other");
    int headCompletions = 0, headUpdates = 0, otherCompletions = 0;
    w.tw.moveLocal(head, {0, 5, 5}, 0.5f).onUpdate([&] { ++headUpdates; }).onComplete([&] {
        ++headCompletions;
    });
    w.tw.scale(head, Vec3(2), 0.5f).onComplete([&] { ++headCompletions; });
    // Two tweens on the same object, one kept and one dropped by its id, show that cancelling by
    // id leaves the neighbour alone.
    auto keep = w.tw.scale(other, Vec3(2), 0.5f).onComplete([&] { ++otherCompletions; });
    auto drop = w.tw.moveY(other, 4, 0.5f).onComplete([&] { ++otherCompletions; });
    w.frames(10);
    const Vec3 stoppedAt = head.localPosition();
    w.tw.cancel(head);
    EXPECT_FALSE(w.tw.isTweening(head));
    w.tw.cancel(drop.id());
    EXPECT_FALSE(drop.isActive());
    EXPECT_TRUE(keep.isActive());
    // Options set through the handle of an ended tween must have no effect. If this callback were
    // attached and run, the count would end at 101 or so instead of 1.
    drop.ease(Ease::OutBack).onComplete([&] { otherCompletions += 100; });  // over: ignored
    w.frames(40);
    EXPECT_EQ(headCompletions, 0);
    // The ten updates from before the cancel; the 40 frames after it add none.
    EXPECT_EQ(headUpdates, 10);
    EXPECT_EQ(head.localPosition(), stoppedAt);  // stays where it was stopped
    EXPECT_EQ(otherCompletions, 1);
    EXPECT_EQ(other.localScale(), Vec3(2));
    EXPECT_EQ(w.tw.activeCount(), 0u);
    // An id of 0 and an id that was not handed out are both accepted and change nothing, so
    // callers may cancel without checking first.
    w.tw.cancel(eng::TweenId(0));  // no tween: nothing happens
    w.tw.cancel(eng::TweenId(12345));
}

TEST(Tween, AnEndedTweenLetsGoOfItsCallbacksAfterTheTweenStep) {
    // Whatever a callback holds is released once its tween is over, however it ended:
    // completed, cancelled between frames, or its object destroyed.
    enum class End { Complete, CancelById, CancelByObject, Destroy };
    for (End end : {End::Complete, End::CancelById, End::CancelByObject, End::Destroy}) {
        SCOPED_TRACE(int(end));
        World w;
        Object& o = w.object();
        Object& steady = w.object("steady");  // a long tween that goes on throughout
        // Keeps the system busy through all four endings, so the release of callbacks cannot
        // depend on every tween being over.
        w.tw.scale(steady, Vec3(3), 10.0f);
        auto held = std::make_shared<int>(0);
        // Both lambdas copy the shared pointer, so its use count shows whether either callback is
        // still stored.
        eng::Tween t = w.tw.moveY(o, 2, 0.1f).onUpdate([held] {}).onComplete([held] {});
        w.frames(2);
        EXPECT_GT(held.use_count(), 1);
        switch (end) {
            case End::Complete:
                w.frames(10);
                break;
            case End::CancelById:
                w.tw.cancel(t.id());
                break;
            case End::CancelByObject:
                w.tw.cancel(o);
                break;
            case End::Destroy:
                w.scene.destroy(o);
                // The object is removed at the end of this frame, not by the destroy() call
                // itself.
                w.frames(1);
                break;
        }
        // Ended callbacks are let go of after a tween step, so a cancel between frames needs
        // further frames before the count can drop.
        w.frames(2);
        // The local variable is the last holder, so both stored copies are gone.
        EXPECT_EQ(held.use_count(), 1);
        EXPECT_EQ(w.tw.activeCount(), 1u);
        // The freed slot serves the next tween, which runs as any other.
        Object& next = w.object("next");
        w.tw.moveY(next, 1, 0.1f);
        w.frames(10);
        EXPECT_EQ(next.position().y, 1.0f);
    }
}

TEST(Tween, TweensOfADestroyedObjectEndSilently) {
    World w;
    Object& cocoon = w.object("cocoon");
    int updates = 0, completions = 0;
    w.tw.move(cocoon, {0, 3, 0}, 0.5f).onUpdate([&] { ++updates; }).onComplete([&] {
        ++completions;
    });
    // Its delay of 0.2 s is 12 frames and the object is gone after 6, so this one ends while still
    // waiting. The move above ends while running.
    w.tw.scale(cocoon, Vec3(0), 0.5f).delay(0.2f).onComplete([&] { ++completions; });
    w.frames(5);
    w.scene.destroy(cocoon);
    w.frames(1);  // still there during this frame; removed at its end
    // Five frames plus the one in which the object was already marked for removal.
    EXPECT_EQ(updates, 6);
    w.frames(60);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(w.tw.activeCount(), 0u);
}

TEST(Tween, SpeedBasedDurationIsDistanceOverSpeed) {
    struct Case {
        const char* name;
        std::function<eng::Tween(World&, Object&)> start;
        // The last argument of the start calls is a speed here, and the duration is distance over
        // speed: (3, 4, 0) is 5 away, at 10 per second that is 0.5 s or 30 frames.
        int frames;  // of 1/60 s until completion
    };
    const std::vector<Case> cases = {
        {"move 5 at 10",
         [](World& w, Object& o) {
             return w.tw.move(o, {3, 4, 0}, 10);
         },
         30},
        {"height 2 at 4", [](World& w, Object& o) { return w.tw.moveY(o, -2, 4); }, 30},
        {"90 degrees at 180/s",
         [](World& w, Object& o) { return w.tw.rotateAxis(o, Axis::X, -90, 180); }, 30},
        {"quarter turn at 90/s",
         [](World& w, Object& o) {
             // Distance for a rotation is its angle in degrees: 90 at 90 per second takes 1 s.
             return w.tw.rotate(o, eng::eulerDegrees({0, 90, 0}), 90);
         },
         60},
        {"path of length 4 at 10",
         [](World& w, Object& o) {
             return w.tw.path(o, {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}}, 10);
         },
         24},
        {"path of length 5.008 at 10",
         [](World& w, Object& o) {
             return w.tw.path(o, {{-2, 0, 0}, {0, 0, 0}, {4, 3, 0}, {6, 3, 0}}, 10);
         },
         31},  // 0.5008 s: done on the first frame past it
        {"nothing to cover",
         [](World& w, Object& o) {
             // With no distance, or with a speed of zero or below, the tween finishes on its first
             // frame instead of dividing by zero or running forever.
             return w.tw.move(o, {0, 0, 0}, 10);
         },
         1},
        {"zero speed",
         [](World& w, Object& o) {
             return w.tw.move(o, {1, 0, 0}, 0);
         },
         1},
        {"negative speed",
         [](World& w, Object& o) {
             return w.tw.move(o, {1, 0, 0}, -3);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Object& o = w.object();
        bool done = false;
        // speedBased() comes after the start call has returned, so the number passed there must
        // not be turned into a duration before the first step.
        c.start(w, o).speedBased().onComplete([&] { done = true; });
        // For the one-frame cases this runs no frames, so the check after it also proves that
        // nothing completes inside the start call.
        w.frames(c.frames - 1);
        EXPECT_FALSE(done);
        w.frames(1);
        EXPECT_TRUE(done);
    }
}

TEST(Tween, PathTweenFacesAlongTheCurve) {
    World w;
    Object& queen = w.object("queen");
    Object& flat = w.object("flat");
    const std::vector<Vec3> points = {{-2, 0, 0}, {0, 0, 0}, {4, 3, 0}, {6, 3, 0}};
    // The same points give the expected values, so the tween is compared with the spline at the
    // fraction it should have reached.
    const eng::Spline spline(points);
    w.tw.path(queen, points, 1.0f).faceAlongPath();
    // The second flag keeps the facing level. The path lies in the plane z = 0 and climbs, so
    // without its height the direction is plain +x. Position still follows the eased fraction,
    // about 0.38 at a quarter of the time.
    w.tw.path(flat, points, 1.0f).faceAlongPath(true, true).ease(Ease::OutSine);
    w.frames(15);
    const Vec3 along = spline.tangentAtFraction(0.25f);
    expectNear(queen.forward(), along, 1e-3f);
    expectNear(queen.position(), spline.pointAtFraction(0.25f));
    expectNear(flat.position(), spline.pointAtFraction(eng::ease(Ease::OutSine, 0.25f)));
    expectNear(flat.forward(), Vec3(1, 0, 0), 1e-5f);  // no pitch
    w.frames(45);
    EXPECT_EQ(queen.position(), Vec3(4, 3, 0));
}

TEST(Tween, CallbacksMayStartAndCancelTweensWhileTheyRun) {
    World w;
    // The coin: a rise, then a move and a shrink that start when it ends.
    Object& coin = w.object("coin");
    Object& player = w.object("player", {5, 0, 0});
    bool picked = false;
    w.tw.moveY(coin, 4, 0.75f).ease(Ease::OutQuad).onComplete([&] {
        // Reads the player's position when the rise ends, not when it starts. Both follow-up
        // tweens last 15 frames, so the shrink is over too when the pick-up is reported on frame
        // 60.
        w.tw.move(coin, player.position(), 0.25f).onComplete([&] { picked = true; });
        w.tw.scale(coin, Vec3(0), 0.25f);
        EXPECT_EQ(coin.position(), Vec3(0, 4, 0));
    });
    w.frames(59);
    EXPECT_FALSE(picked);
    w.frames(1);  // 0.75 + 0.25 s
    EXPECT_TRUE(picked);
    EXPECT_EQ(coin.position(), Vec3(5, 0, 0));
    EXPECT_EQ(coin.localScale(), Vec3(0));

    // A pulse of two tweens that start each other, on real time, until cancelled.
    Object& bouncer = w.object("bouncer");
    int halves = 0;
    // Both are declared before either gets its body, because each names the other. The first call
    // comes after both assignments, so neither passes on an empty function.
    std::function<void()> grow, shrink;
    grow = [&] {
        ++halves;
        w.tw.scale(bouncer, Vec3(1.2f), 0.25f).ease(Ease::InOutSine).realTime().onComplete(shrink);
    };
    shrink = [&] {
        ++halves;
        w.tw.scale(bouncer, Vec3(0.8f), 0.25f).ease(Ease::InOutSine).realTime().onComplete(grow);
    };
    grow();
    w.frames(60);  // four halves done, the fifth just started
    // Counted at the start of each half: 60 frames finish four halves of 15 and begin the fifth.
    // The fourth was a shrink, so the scale stands at exactly 0.8.
    EXPECT_EQ(halves, 5);
    EXPECT_EQ(bouncer.localScale(), Vec3(0.8f));
    w.tw.cancel(bouncer);
    w.frames(60);
    EXPECT_EQ(halves, 5);

    // A completion that cancels its object's other tweens and starts a new one;
    // many tweens started from inside the tween step (the storage grows).
    Object& head = w.object("head");
    Object& crowd = w.object("crowd");
    // Completions add different amounts, so the total tells which ran: 1 for the wanted one, 100
    // or 1000 for those that should have been cancelled.
    int finished = 0;
    w.tw.moveY(head, 9, 1.0f).onComplete([&] { finished += 100; });
    w.tw.scale(head, Vec3(2), 0.1f).onComplete([&] {
        w.tw.cancel(head);
        w.tw.moveLocal(head, {0, 0, 1.5f}, 0.1f).onComplete([&] { ++finished; });
        for (int i = 0; i < 500; ++i) w.tw.value(crowd, 0, 1, 0.05f, [](float) {});
    });
    // An update that cancels its own tween: no completion.
    w.tw.value(head, 0, 1, 0.5f, [](float) {}).onUpdate([&] { w.tw.cancel(head); }).onComplete([&] {
        finished += 1000;
    });
    w.frames(1);
    EXPECT_FALSE(w.tw.isTweening(head));  // the self-cancel took the others too
    w.tw.scale(head, Vec3(2), 0.1f).onComplete([&] {
        // Runs inside the completion of a tween on this same object, and also takes out the height
        // tween that is due in the same step.
        w.tw.cancel(head);
        w.tw.moveLocal(head, {0, 0, 1.5f}, 0.1f).onComplete([&] { ++finished; });
        // A reference into the tween storage held across this callback would dangle if the growth
        // moved the storage.
        for (int i = 0; i < 500; ++i) w.tw.value(crowd, 0, 1, 0.05f, [](float) {});
    });
    w.tw.moveY(head, 9, 1.0f).onComplete([&] { finished += 100; });
    w.frames(6);
    // The 500 short ones and the new local move; the cancelled height tween is no longer counted.
    EXPECT_EQ(w.tw.activeCount(), 501u);
    // The crowd needs 3 frames and the local move 6, so nothing is left afterwards.
    w.frames(6);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(head.localPosition(), Vec3(0, 0, 1.5f));
    EXPECT_EQ(w.tw.activeCount(), 0u);
}

TEST(Tween, AMissingReferenceInACallbackIsCountedAndTheRestGoOn) {
    World w;
    Object& a = w.object("a");
    Object& b = w.object("b");
    eng::Ref<Object> gone;
    bool bDone = false;
    // Using the empty reference fails inside the callback. This tween starts before the other, so
    // the second completion shows that the step carried on past the failure.
    w.tw.scale(a, Vec3(2), 0.1f).onComplete([&] { gone->setActive(false); });
    w.tw.scale(b, Vec3(2), 0.1f).onComplete([&] { bDone = true; });
    w.frames(6);
    EXPECT_TRUE(bDone);
    EXPECT_EQ(w.engine.missingReferences(), 1u);
    // The tween whose callback failed is over as well and does not try again on the next frame.
    EXPECT_EQ(w.tw.activeCount(), 0u);
}

// Starts a grow-in from its frame step, as game components do.
struct Popper : eng::Component {
    WS_COMPONENT(Popper)
public:
    uint64_t startFrame = 3;
    // -1 means that it has not happened yet, which the test relies on to see that the tween is
    // still running.
    double startedAt = -1, doneAt = -1;
    void onFrame() override {
        // Equality, not a minimum, so the tween starts on that one frame and not again on each
        // later one.
        if (time().frameCount != startFrame) return;
        startedAt = time().time;
        // Set before the tween starts, so that it grows from 0 and not from the object's normal
        // scale. Capturing this in the completion is tied to the object's life, since the tweens
        // of a destroyed object end without their callbacks.
        object().setLocalScale(Vec3(0));
        eng::tweens(scene()).scale(object(), Vec3(1), 0.5f).ease(Ease::OutBack).onComplete([this] {
            doneAt = time().time;
        });
    }
};
void Popper::describe(eng::TypeBuilder<Popper>&) {}
WS_COMPONENT_IMPL(Popper)

TEST(Tween, AStartInAFrameStepCountsFromThatFrame) {
    World w;
    Popper& p = w.object("popup").add<Popper>();
    w.frames(32);
    // Frame 3 has the time 3/60 = 0.05 s.
    EXPECT_NEAR(p.startedAt, 3 * kFrame, 1e-6);
    // Started on frame 3, the 30 frames of the tween end on frame 33. A tween that already
    // advanced in the frame of its start would be done here, on frame 32.
    EXPECT_LT(p.doneAt, 0);
    w.frames(1);  // frame 33: 0.5 s after frame 3
    EXPECT_EQ(p.object().localScale(), Vec3(1));
    EXPECT_NEAR(p.doneAt - p.startedAt, 0.5, 1e-6);
}

}  // namespace

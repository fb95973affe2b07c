#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Tween.h"

namespace {

// n frames of `dt` summed the way the game clock sums them.
double summed(float dt, long n, double start = 0.0) {
    double t = start;
    for (long i = 0; i < n; ++i) t += dt;
    return t;
}

TEST(WaitPassed, EdgesOfTheTolerance) {
    constexpr float kFrame = 1.0f / 60.0f;
    const long kHour = 60L * 60 * 60;
    struct Case {
        const char* what;
        double now, end;
        bool passed;
    };
    const Case cases[] = {
        {"exactly at the end", 2.5, 2.5, true},
        {"after the end", 2.6, 2.5, true},
        {"a rounding crumb before", 2.5 - 1e-9, 2.5, true},
        {"a tenth of a microsecond before", 2.5 - 1e-7, 2.5, true},
        {"ten microseconds before", 2.5 - 1e-5, 2.5, false},
        {"a millisecond frame before", 2.499, 2.5, false},
        {"nothing waited for", 0.0, 0.0, true},
        // The tolerance itself still counts: now + tolerance lands exactly on the end.
        {"exactly the tolerance before", 0.0, eng::kWaitTolerance, true},
        // 0.1 s frames: three of them sum to 7e-9 less than the float 0.3.
        {"three 0.1 s frames of a 0.3 s wait", summed(0.1f, 3), double(0.3f), true},
        {"two 0.1 s frames of a 0.3 s wait", summed(0.1f, 2), double(0.3f), false},
        // An hour of 60 fps frames against the same count worked out in one product.
        {"an hour of frames", summed(kFrame, kHour), double(kFrame) * double(kHour), true},
        {"an hour of frames but one", summed(kFrame, kHour - 1), double(kFrame) * double(kHour),
         false},
        // A 0.3 s wait started after a day of play, where the clock's crumbs are largest.
        {"a wait late in a long run", summed(0.1f, 3, 86400.0), 86400.0 + double(0.3f), true},
        {"a frame short late in a long run", summed(0.1f, 2, 86400.0), 86400.0 + double(0.3f),
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::waitPassed(c.now, c.end), c.passed) << c.what;

    // The wall clock counts milliseconds: the same tolerance in its unit.
    EXPECT_TRUE(eng::waitPassedMs(1000.0, 1000.0));
    EXPECT_TRUE(eng::waitPassedMs(0.0, eng::kWaitTolerance * 1000.0));
    EXPECT_TRUE(eng::waitPassedMs(1000.0 - 1e-4, 1000.0));
    EXPECT_FALSE(eng::waitPassedMs(1000.0 - 1e-2, 1000.0));
    // What is left of a tween's delay: crumbs and overshoots count as done.
    EXPECT_TRUE(eng::waitLeftIsCrumb(0.0));
    EXPECT_TRUE(eng::waitLeftIsCrumb(1e-8));
    EXPECT_TRUE(eng::waitLeftIsCrumb(-0.01));
    EXPECT_FALSE(eng::waitLeftIsCrumb(1e-4));
}

struct Waiter : eng::Component {
    WS_COMPONENT(Waiter)
public:
    uint64_t resumedAt = 0;
    uint64_t calledAt = 0;
    uint64_t tweenedAt = 0;
    eng::Routine Wait(float s) {
        co_await eng::WaitSeconds(s);
        resumedAt = time().frameCount;
    }
    void Call() { calledAt = time().frameCount; }
};
void Waiter::describe(eng::TypeBuilder<Waiter>& b) {
    b.op("Call", &Waiter::Call);
}
WS_COMPONENT_IMPL(Waiter)

// A wait of exactly n frames ends on frame n for sequences, delayed calls, tweens
// and the loop alike, also when the float frames sum to a crumb short of it.
TEST(WaitPassed, EveryWaitOfNFramesEndsOnFrameN) {
    struct Case {
        float frame, wait;
        uint64_t frames;
    };
    const Case cases[] = {
        {0.1f, 0.3f, 3},           // sums a crumb short of the wait
        {1.0f / 60.0f, 0.05f, 3},  // sums a crumb over it
        {0.02f, 0.06f, 3},         // sums to exactly it
        {0.25f, 1.0f, 4},
    };
    for (const Case& c : cases) {
        coretest::World w;
        w.engine.frame(c.frame);  // start on frame 1, after a first clock step
        const uint64_t start = w.engine.time().frameCount;
        auto& waiter = w.scene->create("w").add<Waiter>();
        waiter.startRoutine(waiter.Wait(c.wait));
        waiter.invoke("Call", c.wait);
        eng::tweens(*w.scene)
            .value(waiter.object(), 0.0f, 1.0f, c.wait, [](float) {})
            .onComplete([&waiter] { waiter.tweenedAt = waiter.time().frameCount; });
        w.engine.runUntil(w.engine.time().time + c.wait + 4 * c.frame, c.frame);
        const std::string what =
            "frames of " + std::to_string(c.frame) + ", wait " + std::to_string(c.wait);
        EXPECT_EQ(waiter.resumedAt - start, c.frames) << what;
        EXPECT_EQ(waiter.calledAt - start, c.frames) << what;
        EXPECT_EQ(waiter.tweenedAt - start, c.frames) << what;
    }
    // The loop: runUntil(t) stops on the first frame whose clock reaches t.
    coretest::World w;
    w.engine.runUntil(double(0.3f), 0.1f);
    EXPECT_EQ(w.engine.time().frameCount, 3u);
}

}  // namespace

// The prey kinds: growing in, roaming and pausing, the capture by a web, the
// cocoon growing and the finished cocoon.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/TypeInfo.h"
#include "engine/tween/Tween.h"
#include "game/prey/Cricket.h"
#include "game/prey/Fly.h"
#include "game/prey/Ladybug.h"
#include "tests/game/prey/PreyWorld.h"

namespace {

using preytest::BugView;
using preytest::World;

eng::NavAgent& agentOf(game::Bug& b) {
    return *b.object().get<eng::NavAgent>();
}
eng::Animator& animOf(game::Bug& b) {
    return *b.object().get<eng::Animator>();
}
// Searches the whole scene by name, so it cannot tell whose effect it found. The destroyed() check
// keeps an object already marked as destroyed from counting as shown.
bool effectShown(World& w) {
    eng::Object* o = w.scene->find("Puff");
    return o && !o->destroyed();
}

// Growth is checked on the child "Body", not on the fly's root. The per-fly checks cover height
// and animation offset for all six, while the long run follows only the first.
TEST(Fly, HoversAtAFixedHeightInItsRangeAndRoamsWithoutPausing) {
    World w;
    std::vector<game::Bug*> flies;
    // Starts the flies one unit apart, at x from -3 to 2, all at z 2.
    for (int i = 0; i < 6; ++i) flies.push_back(&w.prey("TestFly", {float(i) - 3, 0, 2}));
    w.frames(1);
    eng::Object& model = *flies[0]->object().find("Body");
    EXPECT_EQ(model.localScale(), eng::Vec3(0.0f));  // grows in
    w.seconds(1.1f);
    EXPECT_EQ(model.localScale(), eng::Vec3(1.0f));
    std::vector<float> heights;
    for (auto* f : flies) {
        // Kept per fly, because the end of the test compares the same values exactly: the height
        // is picked once and must not drift while roaming.
        const float h = agentOf(*f).baseOffset;
        EXPECT_GE(h, 0.5f);
        EXPECT_LE(h, 1.0f);
        heights.push_back(h);
        EXPECT_NEAR(f->object().position().y, h, 0.05f);
        const float offset = animOf(*f).getFloat("offset");
        EXPECT_GE(offset, 0.0f);
        EXPECT_LE(offset, 1.0f);
    }
    // Twenty seconds cover several legs between the waypoints; every leg ends by
    // heading on at once, so a fly never pauses: turning back at a waypoint, it is
    // slow for a tenth of a second at most.
    int targets = 0, slow = 0;
    // Taken before the loop, so the first target is not counted; only later changes of destination
    // raise the count.
    eng::Vec3 last = flies[0]->destine;
    for (int i = 0; i < 60 * 20; ++i) {
        w.frames(1);
        if (flies[0]->destine != last) ++targets, last = flies[0]->destine;
        // Leaves out the first 31 frames, about half a second, before the speed is judged.
        if (i > 30) {
            // Counts consecutive slow frames and falls back to 0 on a fast one. The limit of 6
            // frames at 60 per second is the tenth of a second named above.
            slow = glm::length(agentOf(*flies[0]).velocity()) < 0.3f ? slow + 1 : 0;
            ASSERT_LE(slow, 6) << i;
        }
        // Exact comparison works because the destination must be precisely one of the two waypoint
        // positions, WP0 or WP1.
        ASSERT_TRUE(last == eng::Vec3(-8, 0, 0) || last == eng::Vec3(8, 0, 0));
    }
    EXPECT_GE(targets, 2);
    for (size_t k = 0; k < flies.size(); ++k) EXPECT_EQ(agentOf(*flies[k]).baseOffset, heights[k]);
    EXPECT_FALSE(animOf(*flies[0]).getBool("walk"));
}

TEST(Cricket, GrowsInThenWalksAndPausesAtEveryWaypoint) {
    World w;
    game::Bug& c = w.prey("TestCricket", {0, 0, 0});
    // Replaces both waypoints before the first frame runs, so the first leg can only lead to x =
    // 8.
    c.waypoints = {eng::Ref<eng::Object>(w.scene->find("WP1"))};
    eng::NavAgent& a = agentOf(c);
    w.frames(1);
    EXPECT_EQ(c.object().localScale(), eng::Vec3(0.0f));
    w.seconds(0.9f);
    // 55 frames have run, about 0.92 s. An infinite remaining distance shows that the agent has no
    // path yet; the next 12 frames carry it past one second.
    EXPECT_EQ(a.remainingDistance(), std::numeric_limits<float>::infinity());  // not off yet
    EXPECT_FALSE(animOf(c).getBool("walk"));
    w.seconds(0.2f);
    EXPECT_EQ(c.object().localScale(), eng::Vec3(1.0f));
    EXPECT_TRUE(animOf(c).getBool("walk"));
    // Walk until the pause begins.
    int f = 0;
    while (animOf(c).getBool("walk") && f++ < 60 * 10) w.frames(1);
    // Tells a real pause from the loop above running out of its 600 frames.
    ASSERT_FALSE(animOf(c).getBool("walk"));
    EXPECT_TRUE(a.isStopped());
    EXPECT_EQ(c.destine, eng::Vec3(8, 0, 0));
    EXPECT_LT(glm::distance(c.object().position(), c.destine), 1.2f);
    c.waypoints = {eng::Ref<eng::Object>(w.scene->find("WP0"))};  // the next leg goes back
    w.seconds(0.5f);                                              // braked by now
    // Taken half a second into the pause, so the slide to a halt does not count as movement. The
    // 0.4 s that follow end at 0.9 s, still inside the 1 s wait, and the 0.2 s after that pass its
    // end.
    const eng::Vec3 held = c.object().position();
    w.seconds(0.4f);
    EXPECT_LT(glm::distance(c.object().position(), held), 1e-3f);  // pausing
    EXPECT_TRUE(c.isInvoking("NewDestine"));
    w.seconds(0.2f);  // secondsWait 1 is over
    EXPECT_TRUE(animOf(c).getBool("walk"));
    EXPECT_FALSE(a.isStopped());
    w.seconds(0.5f);
    EXPECT_GT(glm::distance(c.object().position(), held), 0.3f);
}

// Capture must stop both ways of setting off: the call already scheduled during a pause, and the
// start that still lies ahead during the grow-in.
TEST(Cricket, CaughtDuringItsPauseOrItsGrowInNeverWalksAgain) {
    for (bool duringPause : {true, false}) {
        SCOPED_TRACE(duringPause ? "during the pause" : "during the grow-in");
        World w;
        // The cast is unchecked, so the template has to carry a Cricket.
        auto& c = static_cast<game::Cricket&>(w.prey("TestCricket", {0, 0, 0}));
        w.frames(1);
        if (duringPause) {
            int f = 0;
            w.seconds(1.1f);
            while (animOf(c).getBool("walk") && f++ < 60 * 10) w.frames(1);
            ASSERT_TRUE(c.isInvoking("NewDestine"));
        } else {
            // Half a second is well inside the grow-in, so the cricket has not set off yet.
            w.seconds(0.5f);
        }
        // Captures the prey directly, without a web, at the spot its agent is heading for next.
        c.CanMove(agentOf(c).nextPosition());
        EXPECT_FALSE(c.isInvoking("NewDestine"));
        EXPECT_TRUE(c.captured);
        EXPECT_FALSE(BugView::canMove(c));
        EXPECT_FALSE(agentOf(c).enabled());
        EXPECT_TRUE(c.object().get<eng::Rigidbody>()->isKinematic);
        const eng::Vec3 pinned = c.object().position();
        // Three seconds outlast both the 1 s pause and the rest of the grow-in, so a leftover
        // timer would show itself here.
        w.seconds(3);
        c.NewDestine();  // a late call changes nothing either
        w.seconds(1);
        EXPECT_LT(glm::distance(c.object().position(), pinned), 1e-4f);
        EXPECT_FALSE(animOf(c).getBool("walk"));
        // Exactly one trigger: neither the wait nor the late call may start the trap animation
        // again.
        EXPECT_EQ(animOf(c).triggerCount("onTrap"), 1);
        EXPECT_EQ(w.engine.missingReferences(), 0u);
    }
}

TEST(Prey, WalksIntoAWebThatTakesItOrRoamsOnUntilOneDoes) {
    World w;
    // A web across the path between the waypoints, full at first.
    preytest::TestWeb& web = w.web({0, 0.5f, 0}, {0.6f, 2, 6}, 0);
    game::Bug& c = w.prey("TestCricket", {-6, 0, 0});
    w.frames(1);
    // Walk through it at least once; each entry offers the prey again.
    int f = 0;
    while (web.offers < 2 && f++ < 60 * 40) w.frames(1);
    // The loop above also ends on its frame limit, so the count is checked before room is made.
    // The frame counter is not reset, which makes the next loop's 80 s limit cover both loops.
    ASSERT_EQ(web.offers, 2);
    EXPECT_FALSE(c.captured);
    web.room = 1;
    while (!c.captured && f++ < 60 * 80) w.frames(1);
    ASSERT_TRUE(c.captured);
    EXPECT_EQ(web.offers, 3);
    ASSERT_EQ(web.taken.size(), 1u);
    EXPECT_EQ(web.taken[0], &c.object());
    EXPECT_FALSE(agentOf(c).enabled());
    // The web is 0.6 wide around x = 0, so this allows its half width of 0.3 plus 0.5 of slack.
    EXPECT_LT(std::abs(c.object().position().x), 0.8f);  // pinned in the web
    EXPECT_TRUE(effectShown(w));
    w.seconds(0.6f);
    // Turning the forward vector (0, 0, 1) by -90 degrees about X gives (0, 1, 0), hence a y of 1.
    EXPECT_NEAR(c.object().forward().y, 1.0f, 1e-3f);  // tipped over: -90 degrees about X
    w.seconds(1.5f);
    EXPECT_FALSE(effectShown(w));  // the hit effect lasts 2 s
    // Never offered again, even to a web with room that it stands in.
    web.room = 5;
    w.seconds(2);
    EXPECT_EQ(web.offers, 3);
}

// Progress reports go out through Gameplay to all prey, so each one must pick out its own by
// object id. The second prey is there to show that it ignores reports meant for the first.
TEST(Prey, CocoonGrowsWithItsOwnProgressReportsAndEndsAsACocoon) {
    World w;
    auto& fly = static_cast<game::Fly&>(w.prey("TestFly", {0, 0, 0}));
    game::Bug& other = w.prey("TestCricket", {2, 0, 0});
    w.frames(2);
    eng::Object& cocoon = *fly.object().find("Cocoon");
    eng::Object& otherCocoon = *other.object().find("Cocoon");
    const int32_t id = int32_t(fly.object().id());
    // The shifted id belongs to neither prey, so no cocoon may appear.
    w.gameplay->OnCocoonProgressSuccess(id + 100000, 0.5f);
    EXPECT_FALSE(cocoon.activeSelf());
    w.gameplay->OnCocoonProgressSuccess(id, 0.0f);
    EXPECT_TRUE(cocoon.activeSelf());  // shown even at 0
    // Progress drives only the height: x and z stay at 1 while y takes the reported value, 0 here
    // and 0.4 next.
    EXPECT_EQ(cocoon.localScale(), eng::Vec3(1, 0, 1));
    w.gameplay->OnCocoonProgressSuccess(id, 0.4f);
    EXPECT_EQ(cocoon.localScale(), eng::Vec3(1, 0.4f, 1));
    w.gameplay->OnCocoonProgressSuccess(id, 1.0f);  // changes nothing more
    EXPECT_EQ(cocoon.localScale(), eng::Vec3(1, 0.4f, 1));
    EXPECT_FALSE(otherCocoon.activeSelf());

    fly.CocoonEnd();
    EXPECT_TRUE(fly.onCoocon);
    EXPECT_FALSE(fly.object().find("Body")->activeSelf());
    EXPECT_TRUE(cocoon.activeSelf());
    EXPECT_TRUE(effectShown(w));
    // The two waits bracket the lifetime of this effect: still there after 2.9 s, gone after 3.1
    // s. It outlasts the 2 s hit effect.
    w.seconds(2.9f);
    EXPECT_TRUE(effectShown(w));
    w.seconds(0.2f);
    EXPECT_FALSE(effectShown(w));
    EXPECT_FALSE(other.onCoocon);
}

// Field order and headings are part of what a kind's type description promises, so a reordered or
// renamed field fails here.
TEST(Prey, KindsListTheirFieldsInOrderUnderTheirHeadings) {
    struct Case {
        const eng::TypeInfo& type;
        std::vector<std::string> own;
        const char* caption;
    };
    for (const Case& c : {Case{game::Fly::staticType(),
                               {"minRange", "maxRange", "desactives", "spiderwebFX", "model"},
                               "FLY SETUP"},
                          Case{game::Cricket::staticType(),
                               {"desactives", "spiderwebFX", "secondsWait"},
                               "CRICKET SETUP"},
                          Case{eng::TypeInfo(game::Ladybug::staticType()),
                               {"desactives", "spiderwebFX", "secondsWait"},
                               "LADYBUG SETUP"}}) {
        SCOPED_TRACE(c.type.name);
        std::vector<std::string> names;
        for (const auto& f : c.type.fields) names.push_back(f.name);
        // The five fields shared through Bug come first and the kind's own follow, which puts the
        // first own field at index 5. That field carries the kind's heading.
        std::vector<std::string> want{"hitFX", "weight", "cocoon", "type", "waypoints"};
        want.insert(want.end(), c.own.begin(), c.own.end());
        EXPECT_EQ(names, want);
        EXPECT_EQ(c.type.fields[5].caption, c.caption);
        EXPECT_TRUE(c.type.isA(game::Bug::staticType()));
        // Operations are looked up by name and a missing one yields null. The pause relies on such
        // a name, as the isInvoking("NewDestine") checks show.
        EXPECT_NE(c.type.op("NewDestine"), nullptr);
        EXPECT_NE(c.type.op("OnCocoon"), nullptr);
    }
}

}  // namespace

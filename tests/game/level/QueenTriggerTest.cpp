// The exit trigger: the queen's first entry breaks the wall at 1.25 s and wins at 2.5 s.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/level/QueenTrigger.h"
#include "tests/game/player/PlayerTestWorld.h"

namespace {

// An exit trigger spanning z = -1 to 1, a wall of twelve blocks behind it at z = 3, and a queen
// parked well outside at z = -10. Tests move her by setting her position.
struct ExitWorld : playertest::World {
    game::QueenTrigger* exit = nullptr;
    eng::Object* queen = nullptr;
    std::vector<eng::Rigidbody*> pieces;
    // Keeps every win's time instead of a flag, so a second win would show.
    std::vector<double> wins;
    void onWin() { wins.push_back(engine.time().time); }

    ExitWorld() {
        eng::Object& ground = scene->create("Ground");
        ground.setPosition(eng::Vec3(0, -0.5f, 0));
        ground.add<eng::BoxCollider>().size = eng::Vec3(100, 1, 100);
        eng::Object& fx = scene->createDormant("Dust");
        scene->addTemplate("Dust", fx);

        eng::Object& t = scene->create("Exit");
        t.setPosition(eng::Vec3(0, 1, 0));
        auto& box = t.add<eng::BoxCollider>();
        box.size = eng::Vec3(4, 2, 2);
        box.isTrigger = true;
        exit = &t.add<game::QueenTrigger>();
        exit->fx = scene->templateNamed("Dust");
        for (int i = 0; i < 12; ++i) {
            eng::Object& p = scene->create("Piece");
            // Four columns by three rows: piece 7 is in column 3 of row 1, at x = 1.5, y = 1.5.
            // Blocks of 0.95 on a spacing of 1 leave gaps, so neighbours do not touch.
            p.setPosition(eng::Vec3(-1.5f + float(i % 4), 0.5f + float(i / 4), 3));
            p.add<eng::BoxCollider>().size = eng::Vec3(0.95f);
            auto& rb = p.add<eng::Rigidbody>();
            // Kinematic pieces ignore gravity and stand until they are released; wallStands reads
            // this same flag.
            rb.isKinematic = true;
            pieces.push_back(&rb);
            exit->rbs.emplace_back(&rb);
        }
        queen = &scene->create("Queen");
        queen->tag = "Queen";
        queen->setPosition(eng::Vec3(0, 1, -10));
        queen->add<eng::SphereCollider>().radius = 0.8f;
        queen->add<eng::Rigidbody>().isKinematic = true;
        gameplay->OnWin.subscribe<&ExitWorld::onWin>(this);
        // This frame runs with the queen outside, so her first entry is the one a test makes.
        frames(1, 0.02f);
    }
    void seconds(float s) { frames(int(s / 0.02f + 0.5f), 0.02f); }
    // One released piece is enough to make this false. It looks at the world's own list, not the
    // trigger's.
    bool wallStands() const {
        for (auto* p : pieces)
            if (!p->isKinematic) return false;
        return true;
    }
};

}  // namespace

TEST(QueenTrigger, WallBreaksAtOneQuarterPastAndTheWinComesAtTwoAndAHalf) {
    ExitWorld w;
    w.queen->setPosition(eng::Vec3(0, 1, 0));
    w.frames(1, 0.02f);  // the entry
    const double entry = w.engine.time().time;
    w.queen->setPosition(eng::Vec3(0, 1, -10));  // she has left again by the time it breaks
    // 1.2 s after the entry the wall must stand and 0.1 s later it must not, which brackets the
    // break at 1.25 s.
    w.seconds(1.2f);
    EXPECT_TRUE(w.wallStands());
    w.seconds(0.1f);
    EXPECT_FALSE(w.wallStands());
    EXPECT_NE(w.scene->find("Dust"), nullptr);  // the effect, made where the wall breaks
    w.seconds(0.5f);
    float rising = 0;
    // The top row starts at y = 2.5, so a piece above 3 must have been thrown upwards and not
    // merely dropped.
    for (auto* p : w.pieces) rising = std::max(rising, p->object().position().y);
    EXPECT_GT(rising, 3.0f);  // thrown up and apart
    EXPECT_TRUE(w.wins.empty());
    w.seconds(1.0f);
    ASSERT_EQ(w.wins.size(), 1u);
    // The tolerance is just over one frame of 0.02 s, since a win can only fall on a frame.
    EXPECT_NEAR(w.wins[0] - entry, 2.5, 0.021);
    w.seconds(2.0f);
    EXPECT_EQ(w.scene->find("Dust"), nullptr);  // gone 3 s after it was made
}

TEST(QueenTrigger, OthersDoNotUseItUpAndTheQueenCountsOnce) {
    ExitWorld w;
    eng::Object& spider = w.scene->create("Spider");
    spider.tag = "Player";
    spider.add<eng::SphereCollider>().radius = 0.4f;
    spider.add<eng::Rigidbody>().isKinematic = true;
    spider.setPosition(eng::Vec3(0, 1, 0));
    // Longer than the 2.5 s to a win, so a spider taken for the queen would have shown by now.
    w.seconds(3.0f);
    EXPECT_FALSE(w.exit->once);
    EXPECT_TRUE(w.wallStands());
    // Three visits of 0.4 s end at 1.2 s, before the first win is due. The last entry, at 0.8 s,
    // would win at about 3.3 s, which the wait below covers.
    for (int k = 0; k < 3; ++k) {  // in, out, in again
        w.queen->setPosition(eng::Vec3(0, 1, 0));
        w.seconds(0.2f);
        w.queen->setPosition(eng::Vec3(0, 1, -10));
        w.seconds(0.2f);
    }
    w.seconds(3.0f);
    EXPECT_EQ(w.wins.size(), 1u);
}

TEST(QueenTrigger, EmptyWallStillWins) {
    ExitWorld w;
    // Empties only the trigger's list. The twelve pieces remain in the scene, which is why the
    // wall must still stand at the end.
    w.exit->rbs.clear();
    w.queen->setPosition(eng::Vec3(0, 1, 0));
    w.seconds(3.0f);
    EXPECT_EQ(w.wins.size(), 1u);
    EXPECT_TRUE(w.wallStands());
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

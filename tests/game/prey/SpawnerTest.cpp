// Prey waves: sizes by wave number, what the next wave removes, selling, and the
// order of the random draws.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/TypeInfo.h"
#include "tests/game/prey/PreyWorld.h"

namespace {

using preytest::World;

std::string spawner(const std::string& name, const std::string& amounts, float seconds = 5,
                    const std::string& prefabs = R"(["TestFly"])", float radius = 1) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "BugSpawner", "prefabs": )" +
           prefabs +
           R"(, "positions": ["Centre", "WP0"], "waypoints": ["WP0", "WP1"], "amounts": )" +
           amounts + R"(, "radius": )" + std::to_string(radius) + R"(, "seconds": )" +
           std::to_string(seconds) + "}]}";
}

size_t liveCount(const game::BugSpawner& s) {
    size_t n = 0;
    for (const auto& b : s.bugs()) n += b && !b->object().destroyed();
    return n;
}

TEST(BugSpawner, WaveKSpawnsEntryMinKAndTheFreePreyAreReplaced) {
    struct Case {
        const char* amounts;
        std::vector<size_t> waves;  // prey after each wave, from the first
        int lastIndex;
    };
    for (const Case& c : {Case{"[2, 0, 3]", {2, 0, 3, 3, 3}, 2}, Case{"[1]", {1, 1, 1}, 0},
                          Case{"[0, 4]", {0, 4, 4}, 1}}) {
        SCOPED_TRACE(c.amounts);
        World w(spawner("Spawner", c.amounts, 2));
        auto* s = w.spawner<game::BugSpawner>("Spawner");
        w.frames(1);  // the first wave comes on the first frame
        for (size_t k = 0; k < c.waves.size(); ++k) {
            EXPECT_EQ(liveCount(*s), c.waves[k]) << "wave " << k;
            EXPECT_EQ(s->bugs().size(), c.waves[k]) << "wave " << k;
            w.seconds(2);
        }
        EXPECT_EQ(s->waveIndex(), c.lastIndex);
    }
}

TEST(BugSpawner, CaughtPreySurviveTheNextWaveAndSoldPreyAreForgotten) {
    World w(spawner("A", "[3]", 4) + "," + spawner("B", "[1]", 100));
    auto* a = w.spawner<game::BugSpawner>("A");
    auto* b = w.spawner<game::BugSpawner>("B");
    w.frames(2);
    ASSERT_EQ(a->bugs().size(), 3u);
    game::Bug* caught = a->bugs()[0].get();
    game::Bug* sold = a->bugs()[1].get();
    game::Bug* free = a->bugs()[2].get();
    caught->captured = true;
    sold->captured = true;
    eng::Ref<eng::Object> caughtObj(&caught->object()), soldObj(&sold->object()),
        freeObj(&free->object());

    // Sold: every spawner hears it; A forgets it, both destroy its object.
    w.gameplay->OnDestroyBugSuccess(*sold);
    w.frames(1);
    EXPECT_FALSE(soldObj);
    EXPECT_EQ(a->bugs().size(), 2u);
    EXPECT_EQ(b->bugs().size(), 1u);

    w.seconds(4);  // next wave of A
    EXPECT_TRUE(caughtObj);
    EXPECT_FALSE(freeObj);
    ASSERT_EQ(a->bugs().size(), 4u);  // the caught one and a fresh wave
    EXPECT_EQ(a->bugs()[0].get(), caught);
    EXPECT_EQ(b->bugs().size(), 1u);  // B's wave is not due
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

TEST(BugSpawner, CopiesTakeTheirPlaceAndKindFromTheSeededDrawsInOrder) {
    const uint64_t seed = 77;
    World w(spawner("Spawner", "[4]", 100, R"(["TestFly", "TestCricket", "TestFly"])", 1.5f), seed);
    auto* s = w.spawner<game::BugSpawner>("Spawner");
    w.frames(1);
    ASSERT_EQ(s->bugs().size(), 4u);
    // The same draws from a fresh source with the scene's seed: centre, scatter, template.
    eng::Random r(seed);
    const eng::Vec3 centres[2] = {eng::Vec3(0, 0, 0), eng::Vec3(-8, 0, 0)};
    for (size_t k = 0; k < 4; ++k) {
        const int pi = r.range(0, 2);
        const eng::Vec3 at = centres[pi] + r.insideUnitSphere() * 1.5f;
        const int ti = r.range(0, 3);
        const game::Bug& bug = *s->bugs()[k];
        EXPECT_EQ(bug.type, ti == 1 ? game::BugType::cricket : game::BugType::fly) << k;
        // Made there; the crowd has only put it down onto the ground since.
        const eng::Vec3 p = bug.object().position();
        EXPECT_LT(glm::distance(eng::Vec2(p.x, p.z), eng::Vec2(at.x, at.z)), 1e-3f) << k;
        EXPECT_EQ(bug.waypoints.size(), 2u);
        EXPECT_EQ(bug.object().rotation(), eng::Quat(1, 0, 0, 0));
    }
}

TEST(BugSpawner, MissingEntriesStopTheStepNotTheGame) {
    World w(R"({"name": "Empty", "components": [{"type": "BugSpawner", "prefabs": ["TestFly"],
               "positions": [], "waypoints": ["WP0"], "amounts": [2], "seconds": 1}]})");
    w.frames(3);
    EXPECT_GE(w.engine.missingReferences(), 1u);
    EXPECT_TRUE(w.spawner<game::BugSpawner>("Empty")->bugs().empty());
}

}  // namespace

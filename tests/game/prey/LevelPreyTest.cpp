// The real levels: their navigation mesh and the first waves of prey roaming it.
#include <gtest/gtest.h>

#include "engine/core/AssetPaths.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"
#include "tests/game/prey/PreyWorld.h"

namespace {

// The parameter is the number of the level to load.
class LevelPrey : public ::testing::TestWithParam<int> {};

TEST_P(LevelPrey, FirstWavesRoamTheMeshAndKeepClearOfObstacles) {
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    game::registerGameTypes(registry);
    eng::Engine engine;
    engine.setScene(eng::loadSceneFile(engine, registry, WS_SOURCE_DIR "/assets", GetParam()));
    eng::Scene& s = *engine.scene();
    // The mesh and the first waves are only checked after one frame has run.
    engine.runFrames(1, preytest::kFrame);
    eng::NavSystem& nav = eng::navigation(s);
    ASSERT_TRUE(nav.built());
    EXPECT_GT(nav.polygonCount(), 20);

    std::vector<game::Bug*> prey = s.findAll<game::Bug>();
    size_t expected = 0;
    // The spawners' own lists must account for every prey in the scene, so one that no spawner
    // tracks makes the counts differ.
    for (auto* sp : s.findAll<game::BugSpawner>()) expected += sp->bugs().size();
    EXPECT_GE(s.findAll<game::BugSpawner>().size(), 2u);
    ASSERT_EQ(prey.size(), expected);
    ASSERT_GE(prey.size(), 4u);
    // Entry i belongs to prey[i]; the distance check at the end relies on both lists keeping this
    // order.
    std::vector<eng::Vec3> start;
    for (auto* b : prey) start.push_back(b->object().position());

    // Solid static colliders, to check that nobody walks into one.
    std::vector<std::pair<eng::Vec3, eng::Vec3>> solids;
    for (eng::Collider* c : s.findAll<eng::Collider>()) {
        // Triggers may be walked through, bodies can move away from bounds recorded once, and the
        // prey stand on the ground.
        if (c->isTrigger || c->attachedRigidbody() || c->object().name == "Ground") continue;
        eng::Vec3 lo, hi;
        c->worldBounds(lo, hi);
        solids.push_back({lo, hi});
    }
    for (int f = 0; f < 60 * 12; ++f) {
        engine.runFrames(1, preytest::kFrame);
        // Searched anew each frame, so prey spawned during the 12 seconds are checked too.
        for (auto* b : s.findAll<game::Bug>()) {
            const eng::Vec3 p = b->object().position();
            for (auto& [lo, hi] : solids) {
                // Each side is drawn in by 0.05, so grazing an edge passes: a box from x 1 to 3
                // counts from 1.05 to 2.95. Prey at or above the top is not inside.
                const bool inside = p.x > lo.x + 0.05f && p.x < hi.x - 0.05f &&
                                    p.z > lo.z + 0.05f && p.z < hi.z - 0.05f && p.y < hi.y;
                ASSERT_FALSE(inside) << b->object().name << " at " << p.x << ", " << p.z;
            }
        }
    }
    int moved = 0;
    for (size_t i = 0; i < prey.size(); ++i)
        moved += glm::distance(prey[i]->object().position(), start[i]) > 1.0f;
    // With four prey, at least three must end more than 1 unit from their start.
    EXPECT_GE(moved, int(prey.size()) - 1);  // a cricket may be pausing
    EXPECT_EQ(engine.missingReferences(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPrey, ::testing::Values(1, 2));

}  // namespace

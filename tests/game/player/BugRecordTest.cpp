// The prey record every kind shares: its start values, the shared start and the
// progress subscription that lasts until the prey is destroyed.
#include <gtest/gtest.h>

#include "tests/game/player/SpiderWorld.h"

namespace {

using playertest::TestBug;

TEST(Bug, NewPreyStartsFreeAndUncaught) {
    TestBug b;
    EXPECT_TRUE(b.canMoveNow());
    EXPECT_FALSE(b.cocoonCompletedNow());
    EXPECT_FALSE(b.onCoocon);
    EXPECT_FALSE(b.captured);
    EXPECT_EQ(static_cast<game::Bug&>(b).type, game::BugType::fly);  // kinds hide it behind type()
}

TEST(Bug, KindsAreStoredAsInts) {
    EXPECT_EQ(int(game::BugType::fly), 0);
    EXPECT_EQ(int(game::BugType::ladybug), 1);
    EXPECT_EQ(int(game::BugType::cricket), 2);
    const auto& names = eng::EnumNames<game::BugType>::get();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[1].first, "ladybug");
}

TEST(Bug, SharedStartLooksUpPartsAndListensUntilDestroyed) {
    playertest::World w;
    eng::Object& o = w.scene->create("Fly");
    auto& body = o.add<eng::Rigidbody>();
    auto& anim = o.add<eng::Animator>();
    auto& bug = o.add<TestBug>();
    // Nothing before the first frame.
    w.gameplay->OnCocoonProgressSuccess(int32_t(o.id()), 0.1f);
    EXPECT_TRUE(bug.progress.empty());
    EXPECT_EQ(bug.extraStarts, 0);

    w.frames(1);
    EXPECT_EQ(bug.extraStarts, 1);
    EXPECT_EQ(bug.body(), &body);
    EXPECT_EQ(bug.animator(), &anim);
    EXPECT_EQ(bug.navAgent(), nullptr);

    // Every prey hears every report (each kind filters by id).
    w.gameplay->OnCocoonProgressSuccess(int32_t(o.id()), 0.25f);
    w.gameplay->OnCocoonProgressSuccess(12345, 0.5f);
    ASSERT_EQ(bug.progress.size(), 2u);
    EXPECT_EQ(bug.progress[0], std::make_pair(int32_t(o.id()), 0.25f));

    const size_t subscribers = w.gameplay->OnCocoonProgress.size();
    o.destroy();
    w.frames(1);
    EXPECT_EQ(w.gameplay->OnCocoonProgress.size(), subscribers - 1);
    w.gameplay->OnCocoonProgressSuccess(1, 0.5f);  // reaches nobody, breaks nothing
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

TEST(Bug, DesignerFieldsOfTheRecord) {
    const eng::TypeInfo& t = TestBug::staticType();
    std::vector<std::string> names;
    for (const auto& f : t.fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"hitFX", "weight", "cocoon", "type", "waypoints"}));
    EXPECT_EQ(t.fields[0].caption, "MAIN SETUP");
}

}  // namespace

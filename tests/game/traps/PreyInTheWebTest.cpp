// A real prey kind and a real web together: the cricket's agent walks it into the
// web, its kinematic body following; the web's trigger reports it, the web keeps
// it, and the spider standing on the spot spins it into a cocoon it carries.
#include <gtest/gtest.h>

#include "engine/nav/NavAgent.h"
#include "game/prey/Cricket.h"
#include "tests/game/traps/TrapWorld.h"

namespace {

using traptest::TrapWorld;

TEST(PreyInTheWeb, ACricketWalksInIsSpunAndCarried) {
    TrapWorld w(0.5f, 1, 5, 3);
    w.buildWeb();
    w.seconds(0.6f);
    eng::Object& o = w.scene->instantiate(w.scene->templateNamed("TestCricket"),
                                          eng::Vec3(-6, 0, 2), eng::Quat(1, 0, 0, 0));
    auto* cricket = o.get<game::Cricket>();
    ASSERT_NE(cricket, nullptr);
    cricket->waypoints = {eng::Ref<eng::Object>(w.scene->find("EastEnd"))};

    // It grows in, then walks east along the line through the web.
    for (int k = 0; k < 60 * 8 && !cricket->captured; ++k) w.frames(1);
    ASSERT_TRUE(cricket->captured);
    EXPECT_NEAR(o.position().x, 0.0f, 1.6f);  // caught where it met the web
    EXPECT_FALSE(o.get<eng::NavAgent>()->enabled());
    EXPECT_TRUE(o.get<eng::Rigidbody>()->isKinematic);

    // The spider is on the spot: the cricket is brought over and spun.
    for (int k = 0; k < 60 * 12 && w.completed.empty(); ++k) w.frames(1);
    ASSERT_EQ(w.completed.size(), 1u);
    EXPECT_EQ(w.completed[0], o.id());
    EXPECT_TRUE(cricket->onCoocon);
    EXPECT_FALSE(o.find("Body")->activeSelf());
    EXPECT_TRUE(o.find("Cocoon")->activeSelf());
    EXPECT_GT(o.find("Cocoon")->localScale().y, 0.9f);
    ASSERT_FALSE(w.progress.empty());
    for (const auto& [id, p] : w.progress) EXPECT_EQ(id, int32_t(o.id()));

    w.frames(30);
    ASSERT_EQ(w.spider->LstCocoons().size(), 1u);
    EXPECT_EQ(o.parent(), w.spiderObj->find("Back"));
    EXPECT_FALSE(o.get<eng::NavAgent>()->enabled());  // never walks again
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

}  // namespace

// The first web of level 1, on the real level file: the spider stands on the
// first build spot, the web appears after the spot's coldDown, a prey roaming the
// level walks into it, the spider spins it in 10 / workSpeed seconds and the cocoon
// lands on its back; the event trace names the prey in the progress reports and
// the completion.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/AssetPaths.h"
#include "engine/loader/SceneLoader.h"
#include "game/core/EventTrace.h"
#include "tests/game/traps/TrapWorld.h"

namespace {

struct FirstWeb {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    std::ostringstream traceText;
    std::unique_ptr<game::EventTrace> trace;
    eng::Scene* scene = nullptr;

    FirstWeb() {
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        const std::string assets = std::string(WS_SOURCE_DIR) + "/assets";
        engine.service<eng::AssetPaths>().dir = assets;
        engine.setSceneFactory(eng::sceneFileFactory(registry, assets));
        trace = std::make_unique<game::EventTrace>(engine, traceText);
        engine.loadSceneNow(1);
        scene = engine.scene();
    }
    void frames(int n) { engine.runFrames(n, 1.0f / 60.0f); }
    std::vector<nlohmann::json> events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::istringstream in(traceText.str());
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("event", "") == name) out.push_back(j);
        }
        return out;
    }
};

TEST(FirstWebOfLevel1, BuiltCaughtSpunAndCarried) {
    FirstWeb level;
    eng::Object* spotObj = level.scene->find("Traps/Spot1");
    ASSERT_NE(spotObj, nullptr);
    auto* spot = spotObj->get<game::TrapSpawner>();
    auto* spider = level.scene->findFirst<game::SpiderBase>();
    ASSERT_TRUE(spot && spider);
    level.frames(2);
    game::Trap* web = spot->TrapOf();
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(web->object().activeInHierarchy());

    // The spider stands on the spot; the web appears after coldDown seconds.
    eng::Object& sp = spider->object();
    sp.setPosition(spotObj->position());
    const double standFrom = level.engine.time().time;
    for (int k = 0; k < 600 && !spot->TrapMode(); ++k) level.frames(1);
    ASSERT_TRUE(spot->TrapMode());
    EXPECT_NEAR(level.engine.time().time - standFrom, 3.0, 0.1);
    level.frames(40);
    EXPECT_TRUE(web->object().activeInHierarchy());

    // Prey roaming the level walks into the web.
    eng::Object* caught = nullptr;
    for (int k = 0; k < 60 * 40 && !caught; ++k) {
        level.frames(1);
        caught = web->CurrentBug();
    }
    ASSERT_NE(caught, nullptr);
    game::Bug* prey = caught->get<game::Bug>();
    ASSERT_NE(prey, nullptr);
    EXPECT_TRUE(prey->captured);
    eng::Object& o = *caught;

    // Spinning: 10 / workSpeed seconds once the prey is in front of the spider.
    const int32_t id = int32_t(o.id());
    for (int k = 0; k < 60 * 20 && level.events("OnCocoonProgress").empty(); ++k) level.frames(1);
    const double spinFrom = level.engine.time().time;
    for (int k = 0; k < 60 * 20 && level.events("OnCocoonCompleted").empty(); ++k) level.frames(1);
    const auto done = level.events("OnCocoonCompleted");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["cocoon"], id);
    EXPECT_NEAR(level.engine.time().time - spinFrom, 10.0 / double(spider->workSpeed), 0.05);
    const auto reports = level.events("OnCocoonProgress");
    EXPECT_NEAR(double(reports.size()), 10.0 / double(spider->workSpeed) / 0.02, 2);
    for (const auto& r : reports) {
        EXPECT_EQ(r["id"], id);
        EXPECT_LT(r["percent"].get<double>(), 1.0);
    }

    // The cocoon sits on the spider's back.
    level.frames(30);
    ASSERT_EQ(spider->LstCocoons().size(), 1u);
    EXPECT_EQ(spider->LstCocoons()[0].get(), prey);
    EXPECT_TRUE(prey->onCoocon);
    EXPECT_EQ(o.parent(), spider->cocoons.get());
    EXPECT_NEAR(glm::length(o.localPosition()), 0.0f, 1e-3f);
    EXPECT_EQ(level.engine.missingReferences(), 0u);
}

}  // namespace

// One whole cycle of play on the real level 1 with real prey: a web is built, a
// prey walks in and is spun, the cocoon is sold at a stall, the spawner removes
// it, and the slave spiders it pays for walk to the nest and count it down.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/TypeInfo.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/core/EventTrace.h"
#include "game/core/Gameplay.h"
#include "game/level/SpiderSlave.h"
#include "game/player/SpiderBase.h"
#include "game/prey/Bug.h"
#include "game/trade/Nest.h"
#include "game/trade/Seller.h"
#include "game/traps/Trap.h"
#include "game/traps/TrapSpawner.h"

namespace {

struct Level1 {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    std::ostringstream traceText;
    std::unique_ptr<game::EventTrace> trace;
    eng::Scene* scene = nullptr;
    Level1() {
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
    int count(const std::string& name) const {
        int n = 0;
        std::istringstream in(traceText.str());
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("event", "") == name) ++n;
        }
        return n;
    }
};

}  // namespace

TEST(FullCycleOfLevel1, ACocoonSoldAtAStallCountsDownTheNest) {
    Level1 level;
    auto* spot = level.scene->find("Traps/Spot1")->get<game::TrapSpawner>();
    auto* spider = level.scene->findFirst<game::SpiderBase>();
    auto* nest = level.scene->findFirst<game::Nest>();
    ASSERT_TRUE(spot && spider && nest);
    level.frames(2);
    const int start = nest->V();
    eng::Object& sp = spider->object();
    sp.setPosition(spot->object().position());
    for (int k = 0; k < 60 * 90 && spider->LstCocoons().empty(); ++k) level.frames(1);
    ASSERT_EQ(spider->LstCocoons().size(), 1u) << "no cocoon was spun";
    eng::Ref<game::Bug> cocoon = spider->LstCocoons()[0];
    const game::BugType kind = cocoon->type;
    const int pays = kind == game::BugType::fly ? 1 : kind == game::BugType::ladybug ? 5 : 10;

    // The nearest stall.
    game::Seller* stall = nullptr;
    for (auto* s : level.scene->findAll<game::Seller>())
        if (!stall || glm::distance(s->object().position(), sp.position()) <
                          glm::distance(stall->object().position(), sp.position()))
            stall = s;
    eng::Object* model = stall->object().find("Model");
    ASSERT_NE(model, nullptr);
    sp.setPosition(stall->object().position());
    float bounce = 0;
    for (int k = 0; k < 60; ++k) {  // 0.5 s wait, the flight, the booking, the "pull"
        level.frames(1);
        bounce = std::max(bounce, model->localScale().y);
    }
    EXPECT_GT(bounce, 1.1f);  // the stall's "pull" bounces it
    EXPECT_TRUE(spider->LstCocoons().empty());
    EXPECT_EQ(level.count("OnDestroyBug"), 1);
    EXPECT_FALSE(cocoon);                       // the spawner removed the sold prey
    sp.setPosition(spot->object().position());  // back to work, out of the way
    for (int k = 0; k < 60 * 20 && !level.scene->findAll<game::SpiderSlave>().empty(); ++k)
        level.frames(1);
    EXPECT_TRUE(level.scene->findAll<game::SpiderSlave>().empty());
    EXPECT_EQ(level.count("OnUpgrade"), pays);
    EXPECT_EQ(nest->V(), start - pays);
    EXPECT_EQ(level.engine.missingReferences(), 0u);
}

// The whole end of the real level 1, headless: cocoons sold at a buyer station
// release slave spiders, they walk to the nest and finish it, the queen walks out
// and leaps into the exit, the wall breaks and the level is won.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/loader/SceneLoader.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/core/EventTrace.h"
#include "game/core/Gameplay.h"
#include "game/level/SpiderQueen.h"
#include "game/player/SpiderBase.h"
#include "game/trade/Nest.h"
#include "game/trade/Seller.h"
#include "tests/game/player/SpiderWorld.h"

namespace {

// Runs a level loaded from its scene file and records its events as text. Members are destroyed in
// reverse order, so the tracer goes while its stream and the engine still exist, and the registry
// outlives the engine whose scene factory was made from it.
struct RealLevel {
    eng::ComponentRegistry registry;
    std::unique_ptr<eng::Engine> engine;
    std::ostringstream trace;
    std::unique_ptr<game::EventTrace> tracer;
    eng::Scene* scene = nullptr;

    explicit RealLevel(int level) {
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        registry.add<playertest::TestBug>();
        engine = std::make_unique<eng::Engine>();
        engine->service<eng::AssetPaths>().dir = WS_SOURCE_DIR "/assets";
        engine->setSceneFactory(eng::sceneFileFactory(registry, WS_SOURCE_DIR "/assets"));
        // Created before the level loads, so it is already in place when the level raises its
        // first event.
        tracer = std::make_unique<game::EventTrace>(*engine, trace);
        engine->loadSceneNow(level);
        scene = engine->scene();
    }
    void seconds(float s) { engine->runFrames(int(s * 60.0f + 0.5f), 1.0f / 60.0f); }
    // Event names of the trace, in order.
    std::vector<std::string> events() const {
        // Parses the whole trace again on each call, so the cost grows with the length of the run.
        std::vector<std::string> out;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) {
            // With exceptions off, a line that is not valid JSON comes back as discarded and is
            // skipped.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.contains("event")) out.push_back(j["event"]);
        }
        return out;
    }
};

}  // namespace

// A failed ASSERT returns from this function only, so the caller still goes on to the next level.
// That also requires the return type to be void.
static void sellAndWin(int level) {
    SCOPED_TRACE("level " + std::to_string(level));
    RealLevel w(level);
    game::Gameplay& g = *game::Gameplay::i;
    // The sum of all prices is the number of arrivals that finishes the nest. Adding 9 before
    // dividing by 10 rounds up to whole crickets: 8 arrivals take one, 21 take three, so at most 9
    // are surplus.
    int needed = 0;
    for (int p : g.priceLvl) needed += p;
    auto* spider = w.scene->findFirst<game::SpiderBase>();
    auto* seller = w.scene->findFirst<game::Seller>();
    ASSERT_TRUE(spider && seller);
    spider->maxAmount = 100;  // one big trip
    w.seconds(0.5f);
    // Crickets, ten arrivals each, spun and caught onto the back.
    for (int k = 0; k < (needed + 9) / 10; ++k) {
        eng::Object& o = w.scene->create("Cricket");
        o.setPosition(spider->object().position() + eng::Vec3(0, 1, 0));
        auto& rb = o.add<eng::Rigidbody>();
        rb.isKinematic = true;
        o.add<eng::SphereCollider>().radius = 0.2f;
        auto& b = o.add<playertest::TestBug>();
        // The cast reaches the record's own field, because TestBug hides that name behind a type()
        // function.
        static_cast<game::Bug&>(b).type = game::BugType::cricket;
        // No web spins this prey, so it is marked as cocooned by hand before its completion is
        // reported.
        b.onCoocon = true;
        g.OnCocoonCompletedSuccess(rb);
    }
    w.seconds(0.5f);
    // Checked before the sale, because with a cocoon missing the nest could fall short and the
    // wait below would run out.
    ASSERT_EQ(spider->LstCocoons().size(), size_t((needed + 9) / 10));
    spider->object().setPosition(seller->object().position() + eng::Vec3(0, 0.1f, 0));
    game::SpiderQueen* queen = nullptr;
    // Waits up to 90 simulated seconds for the walk and the countdown, and stops on the first
    // frame that has a queen.
    for (int i = 0; i < 60 * 90 && !queen; ++i) {
        w.engine->frame(1.0f / 60.0f);
        queen = w.scene->findFirst<game::SpiderQueen>();
    }
    ASSERT_NE(queen, nullptr) << "the nest never finished; level " << g.idLvl;
    // The nest must already be gone on the same frame in which she is first found.
    EXPECT_EQ(w.scene->findFirst<game::Nest>(), nullptr);
    // Unlike the raw pointer, this reference tests false once she is destroyed, so the checks
    // after the loop cannot read a dead object.
    eng::Ref<game::SpiderQueen> q(queen);
    bool walked = false;
    for (int i = 0; i < 60 * 20 && g.idLvl >= 0; ++i) {
        w.engine->frame(1.0f / 60.0f);
        // Sampled on each frame, because the walk value is back at 0 once she stops and would show
        // nothing at the end.
        if (q && q->canMove && q->anim->getFloat("walk") > 0) walked = true;
        const auto ev = w.events();
        if (!ev.empty() && ev.back() == "OnWin") break;
    }
    EXPECT_TRUE(walked);
    ASSERT_TRUE(q);
    // These are totals since she was created; they prove that each trigger fired once, not in
    // which order.
    EXPECT_EQ(q->anim->triggerCount("attack"), 1);
    EXPECT_EQ(q->anim->triggerCount("jump"), 1);
    EXPECT_EQ(q->anim->triggerCount("ground"), 1);
    // The end in the trace: game over, the shake, then the win, once each and in order.
    std::vector<std::string> end;
    for (const auto& e : w.events())
        if (e == "OnGameOver" || e == "OnShake" || e == "OnWin") end.push_back(e);
    EXPECT_EQ(end, (std::vector<std::string>{"OnGameOver", "OnShake", "OnWin"}));
    // A plain text search, so 5 and 5.0 both match.
    EXPECT_NE(w.trace.str().find("\"amplitude\":5"), std::string::npos);
    EXPECT_EQ(w.engine->missingReferences(), 0u);
}

TEST(LevelEnd, SellingEnoughCocoonsWinsEachLevel) {
    // Each call builds and destroys its own engine, so no state carries over from one level to the
    // next.
    for (int level : {1, 2}) sellAndWin(level);
}

// The player bot driven by hand on level 1: it plays through the joystick like a
// finger, and a person's touch hands the control back for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/PlayerBot.h"
#include "app/Session.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/core/Gameplay.h"
#include "game/player/Joystick.h"
#include "game/player/SpiderBase.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct BotLevel {
    app::AppOptions options;
    std::unique_ptr<app::Session> session;
    BotLevel() {
        options.headless = true;
        options.bot = true;
        options.level = 1;
        options.assetsDir = WS_SOURCE_DIR "/assets";
        session = std::make_unique<app::Session>(options, "");
        session->start();
    }
    eng::Engine& engine() { return session->engine(); }
    app::PlayerBot& bot() { return *session->bot(); }
    game::Joystick& stick() { return *engine().scene()->findFirst<game::Joystick>(true); }
    eng::Vec3 spider() {
        for (auto* s : engine().scene()->findAll<game::SpiderBase>())
            if (s->object().compareTag("Player")) return s->object().position();
        return eng::Vec3(0.0f);
    }
    void seconds(double s) { engine().runUntil(engine().time().time + s, kFrame); }
};

TEST(PlayerBot, WalksThroughTheJoystickWithAFingerOfItsOwn) {
    BotLevel w;
    const eng::Vec3 start = w.spider();
    w.seconds(0.5);
    // The joystick is dragged by the bot's finger, as by a person's.
    EXPECT_TRUE(w.stick().dragging());
    EXPECT_GT(w.stick().speed, 0.5f);
    const eng::PointerState* finger =
        w.engine().service<eng::Input>().pointer(app::PlayerBot::kFinger);
    ASSERT_NE(finger, nullptr);
    EXPECT_TRUE(finger->held);
    w.seconds(1.0);
    EXPECT_GT(glm::distance(w.spider(), start), 2.0f);
    EXPECT_GT(w.bot().decisions(), 0u);
}

TEST(PlayerBot, APersonsTouchHandsTheControlBack) {
    BotLevel w;
    w.seconds(1.0);
    ASSERT_TRUE(w.stick().dragging());
    const uint64_t decided = w.bot().decisions();
    w.bot().handBack();
    EXPECT_FALSE(w.bot().playing());
    w.seconds(0.2);
    // The finger is lifted: the stick is let go and the spider stops.
    EXPECT_FALSE(w.stick().dragging());
    const eng::Vec3 at = w.spider();
    w.seconds(3.0);
    EXPECT_LT(glm::distance(w.spider(), at), 0.3f);
    EXPECT_EQ(w.bot().decisions(), decided + 1);  // only "a person took over"
    // The person's own drag steers as ever.
    auto& input = w.engine().service<eng::Input>();
    input.pointerDown(1, {640, 200});
    w.seconds(0.1);
    input.pointerMove(1, {740, 200});
    w.seconds(0.5);
    EXPECT_TRUE(w.stick().dragging());
    EXPECT_GT(w.stick().dir.x, 0.9f);
}

}  // namespace

namespace {

std::string readFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    if (!f) return text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

// A spider that cannot walk (its speed set to 0 behind the bot's back): the bot sees
// no progress, steps aside twice, then gives the build spot up and picks something
// else, saying so in the trace.
TEST(PlayerBot, NoProgressMakesItStepAsideThenTrySomethingElse) {
    const std::string trace = testing::TempDir() + "bot-stuck-trace.txt";
    app::AppOptions options;
    options.headless = true;
    options.bot = true;
    options.level = 1;
    options.assetsDir = WS_SOURCE_DIR "/assets";
    options.traceFile = trace;
    {
        app::Session session(options, "");
        session.start();
        for (auto* s : session.engine().scene()->findAll<game::SpiderBase>()) s->speed = 0;
        session.engine().runUntil(12.0, kFrame);
    }
    const std::string text = readFile(trace);
    std::remove(trace.c_str());
    const size_t build = text.find("\"bot\":\"build Spot1");
    const size_t aside = text.find("no progress towards Spot1 (6.0 m): step aside");
    const size_t again = text.find("step aside", aside + 1);
    const size_t giveUp = text.find("no progress towards Spot1 (6.0 m): give it up for a while");
    ASSERT_NE(build, std::string::npos) << text;
    ASSERT_NE(aside, std::string::npos) << text;
    ASSERT_NE(again, std::string::npos) << text;
    ASSERT_NE(giveUp, std::string::npos) << text;
    EXPECT_LT(build, aside);
    EXPECT_LT(again, giveUp);
    // Given up, the spot is left alone: the next goal is another.
    const size_t next = text.find("\"bot\":\"", giveUp);
    ASSERT_NE(next, std::string::npos) << text;
    EXPECT_EQ(text.find("\"bot\":\"build Spot1", giveUp), std::string::npos) << text;
}

}  // namespace

namespace {

// What the bot reads may go away under it (an emptied reference, a destroyed
// object): it plays on with what is left, and never takes the run down.
class PlayerBotLosesSight : public testing::TestWithParam<const char*> {};

TEST_P(PlayerBotLosesSight, OfAnObjectItUsesAndPlaysOn) {
    BotLevel w;
    w.seconds(0.5);  // on its way to the first web
    eng::Object* o = w.engine().scene()->find(GetParam());
    ASSERT_NE(o, nullptr) << GetParam();
    o->destroy();
    EXPECT_NO_THROW(w.seconds(15.0));
    EXPECT_TRUE(w.bot().playing());
}

INSTANTIATE_TEST_SUITE_P(Objects, PlayerBotLosesSight,
                         testing::Values("Player", "Canvas/Joystick", "Canvas/Joystick/Base",
                                         "Traps/Spot1", "BuyerEast", "Nest"));

}  // namespace

namespace {

// Level 2 from its start, played by the bot: the ground of the two walking tests below.
std::unique_ptr<app::Session> botOnLevelTwo() {
    app::AppOptions options;
    options.headless = true;
    options.bot = true;
    options.level = 2;
    options.assetsDir = WS_SOURCE_DIR "/assets";
    auto session = std::make_unique<app::Session>(options, "");
    session->start();
    return session;
}

// Level 2's shortcut (the jump pad the toad leaves behind) lies on the straight way
// from the east meadow to the first web: the bot walks round it instead of being
// launched onto the mesa, where the mesh has no way down.
TEST(PlayerBot, WalksRoundAJumpPadOnItsWay) {
    const auto session = botOnLevelTwo();
    eng::Engine& engine = session->engine();
    eng::Scene& scene = *engine.scene();
    eng::Object* pad = scene.find("Shortcut");
    eng::Object* spot = scene.find("Traps/Spot1");
    eng::Object* spider = scene.findWithTag("Player");
    ASSERT_TRUE(pad && spot && spider);
    pad->setActive(true);
    game::Gameplay::I().coins = 0;  // nothing to buy: the first goal is the web
    // The pad lies half way between the spider and the spot.
    const eng::Vec3 start(8.0f, spider->position().y, 7.0f);
    spider->setPosition(start);
    float highest = start.y;
    for (int f = 0; f < 10 * 60; ++f) {
        engine.runUntil(engine.time().time + kFrame, kFrame);
        highest = std::max(highest, spider->position().y);
    }
    EXPECT_LT(highest, start.y + 1.0f) << "launched by the pad";
    const eng::Vec3 at = spider->position();
    EXPECT_LT(glm::length(eng::Vec2(at.x - spot->position().x, at.z - spot->position().z)), 1.0f);
}

}  // namespace

namespace {

// On top of level 2's mesa (where the shortcut leaps to) the mesh has no way down:
// no goal has a path, so the bot walks straight at the best one, over the edge,
// instead of standing there for good.
TEST(PlayerBot, WalksOffARaisedTopWithoutAPathDown) {
    const auto session = botOnLevelTwo();
    eng::Engine& engine = session->engine();
    eng::Object* spider = engine.scene()->findWithTag("Player");
    ASSERT_TRUE(spider);
    game::Gameplay::I().coins = 0;
    // The mesa's coins are taken already: they would lead it off the edge.
    for (const char* coin : {"Coin0", "Coin1", "Coin2"})
        if (eng::Object* c = engine.scene()->find(coin)) c->setActive(false);
    spider->setPosition(eng::Vec3(13.0f, 2.4f, 9.0f));
    engine.runUntil(1.0, kFrame);
    ASSERT_GT(spider->position().y, 2.0f) << "not on the mesa";
    engine.runUntil(40.0, kFrame);
    EXPECT_LT(spider->position().y, 1.0f) << "still on the mesa";
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "game/core/Gameplay.h"

namespace gameplaytest {

// Listens to a game state's coin and upgrade events.
struct Listener : eng::Component {
    WS_COMPONENT(Listener)
public:
    std::vector<float> coins;
    std::vector<float> totals;  // the game state's coins as each OnModifyCoin arrives
    std::vector<int32_t> upgrades;
    const game::Gameplay* hub = nullptr;
    void UpdateCoin(float v) {
        coins.push_back(v);
        totals.push_back(hub->coins);
    }
    void Upgrade(int32_t id) { upgrades.push_back(id); }
    void listenTo(game::Gameplay& g) {
        hub = &g;
        g.OnModifyCoin.subscribe<&Listener::UpdateCoin>(this);
        g.OnUpgrade.subscribe<&Listener::Upgrade>(this);
    }
};
void Listener::describe(eng::TypeBuilder<Listener>&) {}
WS_COMPONENT_IMPL(Listener)

// Raises OnUpgrade through the game state every frame, and once more when destroyed
// (as a slave spider does at a level load).
struct Raiser : eng::Component {
    WS_COMPONENT(Raiser)
public:
    int raised = 0;
    void onFrame() override {
        game::Gameplay::I().OnUpgradeSuccess(1);
        ++raised;
    }
    void onDestroy() override { game::Gameplay::I().OnUpgradeSuccess(0); }
};
void Raiser::describe(eng::TypeBuilder<Raiser>&) {}
WS_COMPONENT_IMPL(Raiser)

constexpr float kFrame = 1.0f / 60.0f;

// An empty level holding one Gameplay, as scene files make them.
std::unique_ptr<eng::Scene> level(eng::Engine& e, int index) {
    auto s = std::make_unique<eng::Scene>(e, index, "level" + std::to_string(index));
    s->create("Gameplay").add<game::Gameplay>();
    return s;
}

struct World {
    eng::Engine engine;
    explicit World(int index = 1) {
        engine.setSceneFactory(&level);
        engine.loadSceneNow(index);
    }
    eng::Scene& scene() { return *engine.scene(); }
};

}  // namespace gameplaytest

using game::Gameplay;
using gameplaytest::Listener;
using gameplaytest::Raiser;
using gameplaytest::World;

TEST(Gameplay, RegistersItselfWhenCreated) {
    EXPECT_EQ(Gameplay::i, nullptr);
    EXPECT_THROW(Gameplay::I(), eng::MissingReference);
    World w;
    ASSERT_NE(Gameplay::i, nullptr);
    EXPECT_EQ(&Gameplay::I(), w.scene().findFirst<Gameplay>());
}

TEST(Gameplay, ModifyCoinAddsThenRaises) {
    struct Case {
        float start, value, coins;
        bool subscribed;
    };
    const std::vector<Case> cases = {
        {0, 5, 5, false},  // nobody listening: still added
        {2.5f, 0, 2.5f, true},
        {10, 0.1f, 10 + 0.1f, true},
        {1, -3, -2, true},
    };
    for (const auto& c : cases) {
        World w;
        Gameplay& g = Gameplay::I();
        g.coins = c.start;
        auto& l = w.scene().create("ui").add<Listener>();
        if (c.subscribed) l.listenTo(g);
        g.OnModifyCoinSuccess(c.value);
        EXPECT_EQ(g.coins, c.coins);
        EXPECT_EQ(l.coins, c.subscribed ? std::vector<float>{c.value} : std::vector<float>{});
        // Added before the raise: listeners already see the new total.
        EXPECT_EQ(l.totals, c.subscribed ? std::vector<float>{c.coins} : std::vector<float>{});
    }
}

// Every event is raised through Gameplay's own operations only.
template <class E, class... A>
concept RaisableWith = requires(E& e, A... a) {
    e.raise(a...);
};
static_assert(RaisableWith<eng::Event<float>, float>);  // a plain event is, for contrast
static_assert(!RaisableWith<decltype(Gameplay::OnMove), eng::Vec3, float>);
static_assert(!RaisableWith<decltype(Gameplay::OnStopMove)>);
static_assert(!RaisableWith<decltype(Gameplay::OnWin)>);
static_assert(!RaisableWith<decltype(Gameplay::OnGameOver)>);
static_assert(!RaisableWith<decltype(Gameplay::OnCocoonCompleted), eng::Rigidbody&>);
static_assert(!RaisableWith<decltype(Gameplay::OnCocoonProgress), int32_t, float>);
static_assert(!RaisableWith<decltype(Gameplay::OnModifyCoin), float>);
static_assert(!RaisableWith<decltype(Gameplay::OnShake), float, float>);
static_assert(!RaisableWith<decltype(Gameplay::OnTrapDestroy), int32_t>);
static_assert(!RaisableWith<decltype(Gameplay::OnUpgrade), int32_t>);
static_assert(!RaisableWith<decltype(Gameplay::OnDestroyBug), game::Bug&>);
static_assert(!RaisableWith<decltype(Gameplay::OnNestShow), bool>);

// Counts the raises of one event (a free-function subscriber with a counter).
template <class... A>
void countRaise(void* counter, A...) {
    ++*static_cast<int*>(counter);
}

TEST(Gameplay, RaisingWithoutSubscribersDoesNothing) {
    World w;
    Gameplay& g = Gameplay::I();
    auto raiseAll = [&g] {
        g.OnMoveSuccess({1, 0, 0}, 1);
        g.OnStopMoveSuccess();
        g.OnWinSuccess();
        g.OnGameOverSuccess();
        g.OnCocoonProgressSuccess(7, 0.5f);
        g.OnShakeSuccess(5, 3);
        g.OnTrapDestroySuccess(3);
        g.OnUpgradeSuccess(0);
        g.OnNestShowSuccess(true);
    };
    raiseAll();
    EXPECT_EQ(g.coins, 0);
    EXPECT_EQ(g.idLvl, 0);
    EXPECT_FALSE(w.engine.loadPending());

    // The same operations do raise: subscribers added now hear each one once, and
    // nothing of the raises before (nothing was queued for later).
    int heard[9] = {};
    g.OnMove.subscribe(&countRaise<eng::Vec3, float>, &heard[0]);
    g.OnStopMove.subscribe(&countRaise<>, &heard[1]);
    g.OnWin.subscribe(&countRaise<>, &heard[2]);
    g.OnGameOver.subscribe(&countRaise<>, &heard[3]);
    g.OnCocoonProgress.subscribe(&countRaise<int32_t, float>, &heard[4]);
    g.OnShake.subscribe(&countRaise<float, float>, &heard[5]);
    g.OnTrapDestroy.subscribe(&countRaise<int32_t>, &heard[6]);
    g.OnUpgrade.subscribe(&countRaise<int32_t>, &heard[7]);
    g.OnNestShow.subscribe(&countRaise<bool>, &heard[8]);
    raiseAll();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(heard[i], 1) << "event " << i;
    EXPECT_EQ(g.coins, 0);
    EXPECT_EQ(g.idLvl, 0);
}

TEST(Gameplay, NextLoadsTheOtherLevelAtTheEndOfTheFrame) {
    const std::vector<std::pair<int, int>> cases = {{0, 2}, {1, 2}, {2, 1}};
    for (auto [from, to] : cases) {
        World w(from);
        Gameplay::I().Next();
        EXPECT_EQ(w.engine.activeSceneIndex(), from);
        w.engine.frame(gameplaytest::kFrame);
        EXPECT_EQ(w.engine.activeSceneIndex(), to) << "from " << from;
        // The new level's game state, starting from its designer values.
        EXPECT_EQ(Gameplay::i, w.scene().findFirst<Gameplay>());
    }
}

TEST(Gameplay, NamedOperationsForAssetBindings) {
    World w;
    Gameplay& g = Gameplay::I();
    auto& l = w.scene().create("nest").add<Listener>();
    l.listenTo(g);
    std::vector<bool> shown;
    g.OnNestShow.subscribe(
        [](void* ctx, bool show) { static_cast<std::vector<bool>*>(ctx)->push_back(show); },
        &shown);
    const auto& t = Gameplay::staticType();
    for (const char* name : {"OnNestShowSuccess", "OnUpgradeSuccess", "Next"})
        ASSERT_NE(t.op(name), nullptr) << name;
    (*t.op("OnNestShowSuccess"))(g, true);
    (*t.op("OnNestShowSuccess"))(g, false);
    (*t.op("OnUpgradeSuccess"))(g, 2);
    (*t.op("Next"))(g, nullptr);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(l.upgrades, (std::vector<int32_t>{2}));
    EXPECT_TRUE(w.engine.loadPending());
}

TEST(Gameplay, TwoGameStatesInOneLevelKeepTheirOwnSubscribers) {
    World w;
    Gameplay& first = Gameplay::I();
    Gameplay& second = w.scene().create("Gameplay2").add<Gameplay>();
    EXPECT_EQ(Gameplay::i, &second);
    auto& a = w.scene().create("a").add<Listener>();
    auto& b = w.scene().create("b").add<Listener>();
    a.listenTo(first);
    b.listenTo(second);
    first.OnModifyCoinSuccess(1);
    second.OnModifyCoinSuccess(2);
    Gameplay::I().OnUpgradeSuccess(3);
    EXPECT_EQ(a.coins, (std::vector<float>{1}));
    EXPECT_EQ(b.coins, (std::vector<float>{2}));
    EXPECT_TRUE(a.upgrades.empty());
    EXPECT_EQ(b.upgrades, (std::vector<int32_t>{3}));
    EXPECT_EQ(first.coins, 1);
    EXPECT_EQ(second.coins, 2);

    // Destroying the older one leaves `i` alone.
    w.scene().destroy(first.object());
    w.engine.frame(gameplaytest::kFrame);
    EXPECT_EQ(Gameplay::i, &second);
}

TEST(Gameplay, RaisesAfterTheGameStateIsGoneAreCountedNotFatal) {
    World w;
    Gameplay& g = Gameplay::I();
    auto& l = w.scene().create("nest").add<Listener>();
    l.listenTo(g);
    w.scene().create("slave").add<Raiser>();
    w.engine.frame(gameplaytest::kFrame);
    EXPECT_EQ(l.upgrades, (std::vector<int32_t>{1}));
    EXPECT_EQ(w.engine.missingReferences(), 0u);

    w.scene().destroy(g.object());
    w.engine.frame(gameplaytest::kFrame);  // still there for this frame's steps
    EXPECT_EQ(Gameplay::i, nullptr);
    w.engine.frame(gameplaytest::kFrame);
    EXPECT_EQ(w.engine.missingReferences(), 1u);
}

TEST(Gameplay, LevelLoadClearsTheGameStateBeforeLaterDestroyHooksRaise) {
    World w;
    w.scene().create("slave").add<Raiser>();  // created after the level's Gameplay
    w.engine.loadSceneNow(2);
    // The old level's game state went first and cleared `i`: the slave's raise from its
    // destroy hook is counted as a missing reference, not delivered to a dying level.
    EXPECT_EQ(w.engine.missingReferences(), 1u);
    EXPECT_EQ(Gameplay::i, w.scene().findFirst<Gameplay>());
    EXPECT_EQ(Gameplay::I().idLvl, 0);
}

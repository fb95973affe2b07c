/*
 * Raises game events on scenes built in code and compares the JSON lines an EventTrace writes to a
 * string stream. One script raises each kind of event at known times; two more tests load scenes
 * through a factory, to see the trace follow a scene change and fall silent once destroyed. The
 * stream and the engine are declared before the trace throughout, so the trace goes first and
 * never outlives what it uses.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/EventTrace.h"
#include "game/core/Gameplay.h"
#include "game/prey/Bug.h"

namespace tracetest {

// The smallest prey kind: the record alone.
struct TraceBug : game::Bug {
    WS_COMPONENT(TraceBug)
public:
    // Empty, so neither starting nor cocooning does anything of this type's own.
    void ExtraStart() override {}
    void CocoonProgress(int32_t, float) override {}
    void CocoonEnd() override {}
};
void TraceBug::describe(eng::TypeBuilder<TraceBug>& b) {
    b.base<game::Bug>();
}
WS_COMPONENT_IMPL(TraceBug)

std::vector<std::string> lines(const std::string& text) {
    // A newline at the end of the text adds no empty last entry: "a\nb\n" gives two lines.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// A level in code: a Gameplay, a prey with a body, then one of every event, a frame
// of 0.25 s between some of them. Returns the trace and the prey's object id.
std::string playScript(uint32_t* preyId = nullptr) {
    std::ostringstream out;
    eng::Engine engine;
    // Made before the scene is set, so the scene's arrival is the first line, at time 0 and frame
    // 0.
    game::EventTrace trace(engine, out);
    auto scene = std::make_unique<eng::Scene>(engine, 1, "level");
    scene->create("Gameplay").add<game::Gameplay>();
    eng::Object& prey = scene->create("Fly");
    auto& body = prey.add<eng::Rigidbody>();
    auto& bug = prey.add<TraceBug>();
    prey.setActive(false);  // the record only; no roaming
    engine.setScene(std::move(scene));
    if (preyId) *preyId = prey.id();

    game::Gameplay& g = game::Gameplay::I();
    // The events up to the next frame call carry t 0.25 and frame 1, the later ones 0.5 and 2.
    // Quarters are exact in binary, so the times print without rounding digits.
    engine.frame(0.25f);
    g.OnMoveSuccess({0.6f, 0, -0.8f}, 0.7f);
    g.OnStopMoveSuccess();
    engine.frame(0.25f);
    g.OnCocoonProgressSuccess(int32_t(prey.id()), 0.25f);
    // Takes the body, yet the trace writes the id of the object that holds it; the bug given to
    // OnDestroyBugSuccess is written the same way.
    g.OnCocoonCompletedSuccess(body);
    g.OnModifyCoinSuccess(5);
    g.OnShakeSuccess(5, 3);
    g.OnTrapDestroySuccess(42);
    g.OnUpgradeSuccess(0);
    g.OnDestroyBugSuccess(bug);
    g.OnNestShowSuccess(true);
    g.OnGameOverSuccess();
    g.OnWinSuccess();
    return out.str();
}

}  // namespace tracetest

TEST(EventTrace, WritesOneLinePerSceneAndPerRaise) {
    uint32_t id = 0;
    const std::string text = tracetest::playScript(&id);
    // The id is known only once the scene is built, so it is spliced into the expected lines.
    const std::string p = std::to_string(id);
    const std::vector<std::string> expected = {
        R"({"t":0.0,"frame":0,"scene":1})",
        R"({"t":0.25,"frame":1,"event":"OnMove","dir":[0.6,0.0,-0.8],"speed":0.7})",
        R"({"t":0.25,"frame":1,"event":"OnStopMove"})",
        R"({"t":0.5,"frame":2,"event":"OnCocoonProgress","id":)" + p + R"(,"percent":0.25})",
        R"({"t":0.5,"frame":2,"event":"OnCocoonCompleted","cocoon":)" + p + "}",
        R"({"t":0.5,"frame":2,"event":"OnModifyCoin","value":5.0})",
        R"({"t":0.5,"frame":2,"event":"OnShake","amplitude":5.0,"seconds":3.0})",
        R"({"t":0.5,"frame":2,"event":"OnTrapDestroy","id":42})",
        R"({"t":0.5,"frame":2,"event":"OnUpgrade","id":0})",
        R"({"t":0.5,"frame":2,"event":"OnDestroyBug","bug":)" + p + "}",
        R"({"t":0.5,"frame":2,"event":"OnNestShow","show":true})",
        R"({"t":0.5,"frame":2,"event":"OnGameOver"})",
        R"({"t":0.5,"frame":2,"event":"OnWin"})",
    };
    EXPECT_EQ(tracetest::lines(text), expected);
    // The same script gives the same bytes.
    EXPECT_EQ(tracetest::playScript(), text);
}

TEST(EventTrace, FollowsSceneLoadsAndEveryGameStateOfAScene) {
    std::ostringstream out;
    eng::Engine engine;
    engine.setSceneFactory([](eng::Engine& e, int index) {
        auto s = std::make_unique<eng::Scene>(e, index, "level");
        s->create("Gameplay").add<game::Gameplay>();
        // Scene 2 gets a second, inactive Gameplay, to show that the trace listens to that one
        // too.
        if (index == 2) s->create("Spare").add<game::Gameplay>().object().setActive(false);
        return s;
    });
    game::EventTrace trace(engine, out);
    engine.loadSceneNow(1);
    game::Gameplay::I().OnUpgradeSuccess(1);
    // The new scene arrives within the next frame, not at this call: its line has t 0.25 and frame
    // 1.
    game::Gameplay::I().Next();
    engine.frame(0.25f);
    // The true takes in inactive objects, so both components raise the event and two equal lines
    // follow.
    for (game::Gameplay* g : engine.scene()->findAll<game::Gameplay>(true)) g->OnUpgradeSuccess(2);
    EXPECT_EQ(tracetest::lines(out.str()), (std::vector<std::string>{
                                               R"({"t":0.0,"frame":0,"scene":1})",
                                               R"({"t":0.0,"frame":0,"event":"OnUpgrade","id":1})",
                                               R"({"t":0.25,"frame":1,"scene":2})",
                                               R"({"t":0.25,"frame":1,"event":"OnUpgrade","id":2})",
                                               R"({"t":0.25,"frame":1,"event":"OnUpgrade","id":2})",
                                           }));
    EXPECT_EQ(trace.linesWritten(), 5u);
}

TEST(EventTrace, ATraceGoneBeforeTheEngineStopsWriting) {
    std::ostringstream out;
    eng::Engine engine;
    engine.setSceneFactory([](eng::Engine& e, int index) {
        auto s = std::make_unique<eng::Scene>(e, index, "level");
        s->create("Gameplay").add<game::Gameplay>();
        return s;
    });
    {
        game::EventTrace trace(engine, out);
        engine.loadSceneNow(1);
    }
    // The scene and its Gameplay are still alive here. Neither this event nor the load after it
    // may add a line, which covers both things the trace listens to.
    game::Gameplay::I().OnWinSuccess();
    engine.loadSceneNow(2);
    EXPECT_EQ(tracetest::lines(out.str()),
              (std::vector<std::string>{R"({"t":0.0,"frame":0,"scene":1})"}));
}

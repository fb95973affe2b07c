// What the game's own components allow in a level file: values outside their range
// and a second game state stop the load with the file and the pointer.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"

namespace {

// Each case holds one fault, and its pointer counts entries from 0.
struct Case {
    const char* what;
    std::string objects;  // the entries of "objects"
    std::string pointer;
    std::string message;
};

TEST(LevelRules, GameValuesOutsideTheirRangeAreRefused) {
    // Comes first in most cases, which puts the object under test at /objects/1. The price case
    // has its fault in the Gameplay itself, so it writes its own and points into /objects/0; the
    // -1 in [3, -1] is entry 1 of the list.
    const std::string gameplay = R"({"name": "Gameplay", "components": [{"type": "Gameplay"}]})";
    const Case cases[] = {
        {"a pad that throws at speed 0",
         gameplay + R"(, {"name": "Pad", "components": [{"type": "JumpTrigger", "jumpSpeed": 0}]})",
         "/objects/1/components/0/jumpSpeed", "expected a number above 0 (at most 1000), got 0"},
        {"a spider walking backwards",
         gameplay + R"(, {"name": "S", "components": [{"type": "SpiderBase", "speed": -3}]})",
         "/objects/1/components/0/speed", "expected a number from 0 to 1000, got -3"},
        {"a negative price",
         R"({"name": "Gameplay", "components": [{"type": "Gameplay", "priceLvl": [3, -1]}]})",
         "/objects/0/components/0/priceLvl/1", "expected a whole number 0 or more, got -1"},
        {"two game states",
         gameplay + R"(, {"name": "Second", "components": [{"type": "Gameplay"}]})",
         "/objects/1/components/0",
         "a second Gameplay component (the first is on 'Gameplay'): a scene holds at most one"},
    };
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    game::registerGameTypes(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, so a Gameplay left by one can't count as the second in
        // another.
        eng::Engine engine;
        try {
            eng::loadSceneText(engine, registry, R"({"objects": [)" + c.objects + "]}",
                               "level.json", WS_SOURCE_DIR "/assets", 1);
            // Reached only when the load returns normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "level.json");
            EXPECT_EQ(e.pointer(), c.pointer);
            // The whole message is compared, so a change to the wording or to a field's limits has
            // to be made here too.
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace

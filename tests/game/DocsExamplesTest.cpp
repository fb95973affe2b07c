// Every JSON example of docs/levels.md loads: scene files as they stand, objects and
// components inside a small scene (with the game state first, as levels have it),
// animator controllers as controllers. A line "..." marks a shortened example and is
// left out.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/loader/SceneLoader.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/GameTypes.h"

namespace {

struct Example {
    int line;  // where the block starts in the file
    std::string text;
};

std::vector<Example> jsonExamples(const std::string& path) {
    std::ifstream in(path);
    std::vector<Example> out;
    std::string l;
    int n = 0;
    // Points into the vector, which may move its elements when it grows. It stays good because a
    // new example is added only while none is open.
    Example* open = nullptr;
    while (std::getline(in, l)) {
        ++n;
        const size_t indent = l.find_first_not_of(' ');
        // The stripped copy serves only to recognise fences and "..."; the example keeps its
        // indent. A blank line has no first character, and substr from npos would throw, so it
        // becomes "".
        const std::string t = indent == std::string::npos ? "" : l.substr(indent);
        if (!open && t == "```json") {
            out.push_back({n, ""});
            open = &out.back();
        } else if (open && t == "```") {
            open = nullptr;
        } else if (open && t != "...") {
            open->text += l + "\n";
        }
    }
    return out;
}

TEST(DocsExamples, EveryJsonExampleOfTheLevelFormatLoads) {
    const std::string doc = std::string(WS_SOURCE_DIR) + "/docs/levels.md";
    const std::string assets = std::string(WS_SOURCE_DIR) + "/assets";
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    game::registerGameTypes(registry);
    const std::vector<Example> examples = jsonExamples(doc);
    // Without a lower bound, a missing document or a changed fence style would leave the loop
    // empty and the test passing.
    EXPECT_GE(examples.size(), 7u);
    int scenes = 0;
    for (const Example& e : examples) {
        SCOPED_TRACE("docs/levels.md line " + std::to_string(e.line));
        // Parsing without exceptions gives a discarded value on bad JSON, so the failure can show
        // the example's text.
        const nlohmann::json j = nlohmann::json::parse(e.text, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << e.text;
        ASSERT_TRUE(j.is_object()) << e.text;
        // The top-level keys decide the kind, tested in this order; what matches none of them is
        // taken as an object or a component.
        if (j.contains("states")) {
            EXPECT_NO_THROW(eng::AnimatorController::fromJson(j, "example.json"));
            continue;
        }
        if (j.contains("ignoreCollisions") || j.contains("layers")) {
            EXPECT_NO_THROW(eng::parsePhysicsLayers(e.text, "physics.json"));
            continue;
        }
        std::string scene;
        if (j.contains("objects")) {
            scene = e.text;
            ++scenes;
        } else {
            // An example with a "type" is a component and needs an object around it; one without
            // is already an object. Either then follows the Gameplay object as entry 1 of
            // "objects".
            const std::string object =
                j.contains("type") ? R"({"name": "Example", "components": [)" + e.text + "]}"
                                   : e.text;
            scene = R"({"objects": [{"name": "Gameplay", "components": [{"type": "Gameplay"}]}, )" +
                    object + "]}";
        }
        // A new engine for each example, so nothing loaded by one can help or disturb the next.
        eng::Engine engine;
        try {
            eng::loadSceneText(engine, registry, scene, "example.json", assets, 1);
        } catch (const std::exception& ex) {
            // Doesn't end the test, so one run reports every example that fails to load.
            ADD_FAILURE() << ex.what() << "\n" << e.text;
        }
    }
    EXPECT_GE(scenes, 2);
}

}  // namespace

#pragma once
// A level of the game loaded from the real assets (assets/scene<N>.json) into an
// engine of its own: what the level tests, the render tests and the render
// benchmark start from.
#include <string>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"

namespace support {

inline std::string gameAssetsDir() {
    return std::string(WS_SOURCE_DIR) + "/assets";
}

struct GameLevelOptions {
    int width = 0, height = 0;  // the screen's pixels; 0: the engine's default screen
    float pixelsPerDp = 0;      // 0: the engine's default
    // Components that read asset files of their own (animator controllers) find them.
    bool assetPaths = true;
};

// The engine's and the game's component types in one registry.
inline void registerAllTypes(eng::ComponentRegistry& registry) {
    eng::registerEngineTypes(registry);
    game::registerGameTypes(registry);
}

// Loads level `index` into `engine` (throws what the loader throws).
inline eng::Scene& loadGameLevel(eng::Engine& engine, const eng::ComponentRegistry& registry,
                                 int index, const GameLevelOptions& options = {}) {
    const std::string assets = gameAssetsDir();
    if (options.assetPaths) engine.service<eng::AssetPaths>().dir = assets;
    eng::Screen& screen = engine.service<eng::Screen>();
    if (options.width > 0 && options.height > 0) screen.setSize(options.width, options.height);
    if (options.pixelsPerDp > 0) screen.pixelsPerDp = options.pixelsPerDp;
    return engine.setScene(eng::loadSceneFile(engine, registry, assets, index));
}

// Loads a scene written out in `text` (objects that use the game's templates) into
// `engine`, with the game's assets folder; `fileName` is the name errors give.
inline eng::Scene& loadGameSceneText(eng::Engine& engine, const eng::ComponentRegistry& registry,
                                     const std::string& text, const std::string& fileName) {
    const std::string assets = gameAssetsDir();
    engine.service<eng::AssetPaths>().dir = assets;
    return engine.setScene(eng::loadSceneText(engine, registry, text, fileName, assets, 1));
}

// A scene of one object, `name`, made from the game's template `templateName`.
inline eng::Scene& loadGameTemplate(eng::Engine& engine, const eng::ComponentRegistry& registry,
                                    const std::string& name, const std::string& templateName) {
    const std::string text =
        R"({"objects": [{"name": ")" + name + R"(", "template": ")" + templateName + "\"}]}";
    return loadGameSceneText(engine, registry, text, templateName + ".scene.json");
}

}  // namespace support

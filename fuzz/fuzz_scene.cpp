// Scene files: the input is a whole scene file, loaded against the game's own
// templates, animators and curves (creation and enable hooks included).
#include "FuzzCommon.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Engine.h"
#include "engine/loader/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string assets = fuzz::assetsDir();
    const std::string input = fuzz::text(data, size);
    fuzz::expectRefusalOrSuccess(
        "fuzz.json",
        [&] {
            eng::Engine engine;
            engine.service<eng::AssetPaths>().dir = assets;
            eng::loadSceneText(engine, fuzz::registry(), input, "fuzz.json", assets, 1);
        },
        assets);
    return 0;
}

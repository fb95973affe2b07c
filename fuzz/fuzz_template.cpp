// Template files: the input is the template "Fuzzed", in an assets folder that
// also holds the game's own templates (so it may name them), copied by a small
// scene that overrides nothing.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzCommon.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Engine.h"
#include "engine/loader/SceneLoader.h"

namespace fs = std::filesystem;

namespace {

// A private assets folder: links to the game's folders, and templates/ of its own
// holding links to every game template plus the fuzzed one.
std::string makeAssets() {
    const fs::path real = fuzz::assetsDir();
    const fs::path dir =
        fs::temp_directory_path() / ("ws-fuzz-template-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "templates");
    for (const char* sub : {"animators", "curves"})
        fs::create_directory_symlink(real / sub, dir / sub);
    for (const auto& e : fs::directory_iterator(real / "templates"))
        fs::create_symlink(e.path(), dir / "templates" / e.path().filename());
    return dir.string();
}

constexpr const char* kScene = R"({"objects": [
  {"name": "Gameplay", "components": [{"type": "Gameplay"}]},
  {"name": "Copy", "template": "Fuzzed", "position": [1, 0, 2]}
]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string assets = makeAssets();
    static const std::string file = assets + "/templates/Fuzzed.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // Errors name the file of the fault: the template, or the scene for a
    // template that cannot be copied.
    try {
        eng::Engine engine;
        engine.service<eng::AssetPaths>().dir = assets;
        eng::loadSceneText(engine, fuzz::registry(), kScene, "fuzz.json", assets, 1);
    } catch (const eng::AssetError& e) {
        if (e.file().empty()) __builtin_trap();
    }
    return 0;
}

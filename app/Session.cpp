#include "app/Session.h"

#include <filesystem>
#include <iostream>

#include "engine/core/AssetPaths.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/core/EventTrace.h"
#include "game/core/Gameplay.h"

namespace app {

namespace fs = std::filesystem;

namespace {
bool holdsScenes(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scene0.json", ec);
}

// Short paths in messages: relative to the working folder when inside it.
std::string shortPath(const fs::path& dir) {
    std::error_code ec;
    fs::path rel = fs::relative(dir, fs::current_path(ec), ec);
    if (ec || rel.empty() || *rel.begin() == "..") return dir.string();
    return rel.string();
}
}  // namespace

std::string findAssetsDir(const std::string& flag, const std::string& programPath) {
    std::error_code ec;
    if (!flag.empty()) {
        if (!fs::is_directory(flag, ec)) throw UsageError("--assets: no folder '" + flag + "'");
        return flag;
    }
    if (!programPath.empty()) {
        fs::path dir = fs::absolute(programPath, ec).parent_path();
        for (int up = 0; !dir.empty() && up < 16; ++up) {
            if (holdsScenes(dir / "assets")) return shortPath(dir / "assets");
            if (dir == dir.root_path()) break;
            dir = dir.parent_path();
        }
    }
    if (holdsScenes("assets")) return "assets";
    throw eng::AssetError("assets/scene0.json", "",
                          "no assets folder next to the program or in the working folder "
                          "(use --assets DIR)");
}

Session::Session(const AppOptions& options, const std::string& programPath)
    : options_(options), assetsDir_(findAssetsDir(options.assetsDir, programPath)) {
    const std::string first = eng::sceneFilePath(assetsDir_, options_.level);
    std::error_code ec;
    if (!fs::is_regular_file(first, ec))
        throw UsageError("--level: no scene " + std::to_string(options_.level) + " (" + first +
                         " not found)");

    eng::registerEngineTypes(registry_);
    game::registerGameTypes(registry_);
    eng::EngineOptions engineOptions;
    engineOptions.seed = options_.seed;
    engine_ = std::make_unique<eng::Engine>(engineOptions);
    engine_->service<eng::AssetPaths>().dir = assetsDir_;
    // A level's OnWin ends `--until win`; each level brings its own game state.
    engine_->onSceneLoaded.push_back([this](eng::Scene& scene) {
        for (game::Gameplay* state : scene.findAll<game::Gameplay>(true))
            state->OnWin.subscribe([](void* self) { static_cast<Session*>(self)->won_ = true; },
                                   this);
    });
    engine_->setSceneFactory(eng::sceneFileFactory(registry_, assetsDir_));

    if (!options_.scriptFile.empty()) script_ = eng::InputScript::load(options_.scriptFile);

    if (!options_.traceFile.empty()) {
        std::ostream* out = &std::cout;
        if (options_.traceFile != "-") {
            traceFile_.open(options_.traceFile, std::ios::binary | std::ios::trunc);
            if (!traceFile_) throw UsageError("--trace: cannot write '" + options_.traceFile + "'");
            out = &traceFile_;
        }
        trace_ = std::make_unique<game::EventTrace>(*engine_, *out);
    }
}

Session::~Session() {
    // The trace ends with the run: what the scene's teardown raises is not traced.
    trace_.reset();
    engine_.reset();
}

void Session::start() {
    engine_->loadSceneNow(options_.level);
    if (script_) engine_->service<eng::InputScriptPlayer>().play(*script_);
}

}  // namespace app

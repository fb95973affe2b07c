#include "app/Session.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "engine/core/AssetPaths.h"
#include "engine/loader/SceneLoader.h"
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

// An output file named by `flag` must be writable before the run starts, so a
// typo in its folder does not cost the whole run (a recording is written at
// the end). Throws UsageError saying why not.
void checkWritable(const std::string& flag, const std::string& path) {
    std::error_code ec;
    const fs::path file(path);
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string why;
    if (fs::is_directory(file, ec))
        why = "it is a folder";
    else if (!fs::exists(dir, ec))
        why = "no folder '" + dir.string() + "'";
    else if (!fs::is_directory(dir, ec))
        why = "'" + dir.string() + "' is not a folder";
    else if (access(dir.c_str(), W_OK) != 0)
        why = "folder '" + dir.string() + "' is not writable";
    if (!why.empty()) throw UsageError(flag + ": cannot write '" + path + "': " + why);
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
    // Something there that is not a readable scene file is for the loader to name.
    if (!fs::exists(first, ec))
        throw UsageError("--level: no scene " + std::to_string(options_.level) + " (" + first +
                         " not found)");
    if (!options_.traceFile.empty() && options_.traceFile != "-")
        checkWritable("--trace", options_.traceFile);
    if (!options_.recordFile.empty()) checkWritable("--record", options_.recordFile);
    if (!options_.screenshotFile.empty()) checkWritable("--screenshot", options_.screenshotFile);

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

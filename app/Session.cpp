/*
 * Sets up one run of the game, checks its paths, and turns the way the run ended into an exit
 * code. The constructor finds the assets folder and rejects bad paths before it opens an output,
 * then builds the engine, the trace and the bot and hooks up the callbacks. start() loads the
 * first scene; while the engine steps, the callbacks count wins, print warnings and write the
 * snapshot. finish() belongs after the last step, because it closes the trace before judging it.
 * The callbacks hold a plain pointer to the session, so it has to outlive the engine.
 */
#include "app/Session.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/PlayerBot.h"
#include "engine/core/AssetPaths.h"
#include "engine/loader/SceneLoader.h"
#include "engine/loader/SceneSnapshot.h"
#include "game/GameTypes.h"
#include "game/core/EventTrace.h"
#include "game/core/Gameplay.h"

namespace app {

namespace fs = std::filesystem;

namespace {
// A path from the command line or the file system, quoted for a message.
std::string quotedPath(const std::string& p) {
    return "'" + eng::excerpt(p, 200) + "'";
}

// The error_code overload makes a missing or unreadable folder count as "no" instead of throwing,
// so the search in findAssetsDir can go on.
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
    // A bare name such as run.txt has no parent path, so the working folder is tested instead.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string why;
    // Only the folder is probed. The file is neither opened nor created here, so a run refused by
    // a later check leaves an existing file as it was.
    if (fs::is_directory(file, ec))
        why = "it is a folder";
    else if (!fs::exists(dir, ec))
        why = "no folder " + quotedPath(dir.string());
    else if (!fs::is_directory(dir, ec))
        why = quotedPath(dir.string()) + " is not a folder";
    else if (access(dir.c_str(), W_OK) != 0)
        why = "folder " + quotedPath(dir.string()) + " is not writable";
    if (!why.empty()) throw UsageError(flag + ": cannot write " + quotedPath(path) + ": " + why);
}

// `inner` lies inside the folder `dir` (both resolved, links followed).
bool inside(const fs::path& inner, const fs::path& dir) {
    std::error_code ec1, ec2;
    const fs::path a = fs::canonical(inner, ec1), b = fs::canonical(dir, ec2);
    if (ec1 || ec2) return false;
    // Compares whole path components, not characters. For /r/assets/a.json in /r/assets, b is used
    // up while a still has a.json, so the result is true; for /r/assets2/a.json the walk stops at
    // assets2 with b not used up, so it is false. The folder itself does not count as inside.
    auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return ib == b.end() && ia != a.end();
}

// Ends the run at the first frame whose game time reaches the snapshot's time.
class SnapshotClock : public eng::EngineService {
public:
    explicit SnapshotClock(eng::Engine& engine) : engine_(engine) {}
    Session* session = nullptr;
    double at = 0;
    void endFrame() override {
        // Idle until the Session constructor has set session. done_ keeps the later frames, whose
        // time has passed the mark too, from writing the snapshot again.
        if (!session || done_ || !eng::waitPassed(engine_.time().time, at)) return;
        done_ = true;
        session->writeSnapshot();
    }

private:
    eng::Engine& engine_;
    bool done_ = false;
};

// Short paths in messages: relative to the working folder when inside it.
std::string shortPath(const fs::path& dir) {
    std::error_code ec;
    fs::path rel = fs::relative(dir, fs::current_path(ec), ec);
    // With /r as the working folder, /r/assets becomes "assets"; from /r/build it would be
    // "../assets", so the full path is kept.
    if (ec || rel.empty() || *rel.begin() == "..") return dir.string();
    return rel.string();
}
}  // namespace

std::string findAssetsDir(const std::string& flag, const std::string& programPath) {
    std::error_code ec;
    if (!flag.empty()) {
        // A given folder need not hold scene0.json; the Session constructor tests for the scene
        // file it needs.
        if (!fs::is_directory(flag, ec))
            throw UsageError("--assets: no folder " + quotedPath(flag));
        return flag;
    }
    if (!programPath.empty()) {
        fs::path dir = fs::absolute(programPath, ec).parent_path();
        // For /r/build/release/webspinner this tests /r/build/release/assets, /r/build/assets,
        // then /r/assets. The root is its own parent, so the loop has to break there, after
        // testing it.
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
    if (!fs::exists(first, ec)) {
        // A level asked for by flag is a usage mistake; without the flag, it is the assets that
        // lack their start-up scene, hence the different exception types.
        if (options_.levelGiven)
            throw UsageError("--level: no scene " + std::to_string(options_.level) + " (" +
                             eng::excerpt(first, 200) + " not found)");
        throw eng::AssetError(first, "",
                              "file not found (the start-up scene; --level N starts at a level)");
    }
    // "-" stands for standard output, which has no folder to test.
    if (!options_.traceFile.empty() && options_.traceFile != "-")
        checkWritable("--trace", options_.traceFile);
    if (!options_.recordFile.empty()) checkWritable("--record", options_.recordFile);
    if (!options_.screenshotFile.empty()) checkWritable("--screenshot", options_.screenshotFile);
    if (!options_.snapshotFile.empty()) checkWritable("--snapshot", options_.snapshotFile);
    checkOutputs();

    eng::registerEngineTypes(registry_);
    game::registerGameTypes(registry_);
    eng::EngineOptions engineOptions;
    engineOptions.seed = options_.seed;
    engine_ = std::make_unique<eng::Engine>(engineOptions);
    engine_->service<eng::AssetPaths>().dir = assetsDir_;
    // Hooked up before start() loads the first scene, so that scene's warnings and wins are
    // covered too.
    engine_->onSceneLoaded.push_back([this](eng::Scene& scene) { sceneLoaded(scene); });
    engine_->onMissingReference.subscribe(&Session::missingReference, this);
    if (!options_.snapshotFile.empty()) {
        auto& clock = engine_->service<SnapshotClock>();
        clock.session = this;
        clock.at = options_.screenshotAt.value_or(0.0);
    }
    engine_->setSceneFactory(eng::sceneFileFactory(registry_, assetsDir_));

    // Loaded before the trace file is opened, since opening empties it: a script that fails to
    // load leaves an old trace intact.
    if (!options_.scriptFile.empty()) script_ = eng::InputScript::load(options_.scriptFile);

    if (!options_.traceFile.empty()) {
        try {
            traceOut_ = std::make_unique<TraceOutput>(options_.traceFile);
        } catch (const std::exception& e) {
            throw UsageError("--trace: cannot write " + quotedPath(options_.traceFile) + ": " +
                             e.what());
        }
        trace_ = std::make_unique<game::EventTrace>(*engine_, traceOut_->stream());
    }
    if (options_.bot)
        bot_ = std::make_unique<PlayerBot>(*engine_, [this](std::string_view line) {
            // trace_ is looked up for each line, so the bot also runs without a trace, and a line
            // sent after the destructor has reset trace_ is dropped.
            if (trace_) trace_->note("bot", line);
        });
}

// Gathers the outputs that were asked for, then tests each against the run's inputs and against
// the outputs listed before it.
void Session::checkOutputs() const {
    struct Output {
        const char* flag;
        std::string path;
    };
    std::vector<Output> outputs;
    if (!options_.traceFile.empty() && options_.traceFile != "-")
        outputs.push_back({"--trace", options_.traceFile});
    if (!options_.recordFile.empty()) outputs.push_back({"--record", options_.recordFile});
    if (!options_.screenshotFile.empty())
        outputs.push_back({"--screenshot", options_.screenshotFile});
    if (!options_.snapshotFile.empty()) outputs.push_back({"--snapshot", options_.snapshotFile});
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        const std::string head = std::string(o.flag) + ": will not write " + quotedPath(o.path);
        std::error_code ec;
        // Outputs are written over: one that is an input of this run would destroy it.
        if (fs::exists(o.path, ec)) {
            // equivalent() compares the files themselves, so a link to the script or another
            // spelling of its path is caught.
            if (!options_.scriptFile.empty() && fs::equivalent(o.path, options_.scriptFile, ec))
                throw UsageError(head + ": it is the input script (--script)");
            if (inside(o.path, assetsDir_))
                throw UsageError(head + ": it is in the assets folder " + quotedPath(assetsDir_) +
                                 " this run reads");
        }
        // Looking only at earlier entries covers each pair once: the third output is compared with
        // the first two. weakly_canonical also takes paths whose file does not exist yet.
        for (size_t k = 0; k < i; ++k)
            if (fs::weakly_canonical(o.path, ec) == fs::weakly_canonical(outputs[k].path, ec))
                throw UsageError(head + ": " + outputs[k].flag + " writes it too");
    }
}

void Session::sceneLoaded(eng::Scene& scene) {
    const std::string file = eng::sceneFilePath(assetsDir_, scene.buildIndex());
    for (const std::string& w : scene.loadWarnings())
        std::cerr << "webspinner: warning: " << w << "\n";
    // A level (scene 1 and up; scene 0 is the start-up scene) without these loads and
    // runs, but nothing can be played.
    if (scene.buildIndex() >= 1) {
        if (!scene.findFirst<game::Gameplay>(true))
            std::cerr << "webspinner: warning: " << eng::excerpt(file, 200)
                      << ": no Gameplay component: steering and the game's events do nothing\n";
        if (!scene.findWithTag("Player"))
            std::cerr << "webspinner: warning: " << eng::excerpt(file, 200)
                      << ": no object tagged 'Player': there is no spider to steer\n";
    }
    // A level's OnWin ends `--until win`; each level brings its own game state.
    for (game::Gameplay* state : scene.findAll<game::Gameplay>(true))
        state->OnWin.subscribe([](void* self) { ++static_cast<Session*>(self)->wins_; }, this);
}

// Static because the event calls a plain function with the pointer given at subscribe, which comes
// back here as self.
void Session::missingReference(void* self, const eng::MissingReport& r) {
    auto& s = *static_cast<Session*>(self);
    std::cerr << "webspinner: warning: ";
    if (!r.object.empty())
        std::cerr << "'" << eng::excerpt(r.object, 200) << "' (" << r.component << "): ";
    std::cerr << eng::excerpt(r.what, 200) << "; that step was skipped (shown once)\n";
    if (s.trace_) s.trace_->missing(r);
}

bool Session::traceFailed() const {
    return traceOut_ && traceOut_->error() != 0;
}

void Session::writeSnapshot() {
    // Set before the write, so finished() ends the run even when the file cannot be written;
    // finish() then reports snapshotError_.
    snapshotDone_ = true;
    const std::string text = eng::sceneSnapshot(*engine_).dump(1) + "\n";
    std::ofstream out(options_.snapshotFile, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffered text, so a write that fails only at that point still shows in
    // the test below.
    out.close();
    if (!out)
        snapshotError_ = "--snapshot: cannot write " + quotedPath(options_.snapshotFile) + ": " +
                         std::strerror(errno);
}

int Session::finish(int code) {
    // Closing writes out the text still pending, which may be where the first error appears, so
    // traceFailed() is asked afterwards.
    if (traceOut_) traceOut_->close();
    if (traceFailed()) {
        // The reader went away (`--trace - | head -1`): it has what it wanted.
        if (traceOut_->closedPipe()) return kExitOk;
        std::cerr << "webspinner: --trace: cannot write " << quotedPath(options_.traceFile) << ": "
                  << std::strerror(traceOut_->error()) << "\n";
        return kExitFailure;
    }
    if (!snapshotError_.empty()) {
        std::cerr << "webspinner: " << snapshotError_ << "\n";
        return kExitFailure;
    }
    return code;
}

Session::~Session() {
    // The trace ends with the run: what the scene's teardown raises is not traced.
    trace_.reset();
    // The engine goes while the bot feeding its input still exists. Left to member order, bot_
    // would be destroyed first, as it is declared after engine_.
    engine_.reset();
    bot_.reset();
}

void Session::start() {
    engine_->loadSceneNow(options_.level);
    if (script_) engine_->service<eng::InputScriptPlayer>().play(*script_);
}

}  // namespace app

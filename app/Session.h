#pragma once
// What windowed and headless runs share: the engine (seeded), the component
// registry, scene loading from the assets folder, the event trace and the input
// script. A run makes one Session, calls start() and then steps the engine.
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "app/TraceOutput.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"

namespace game {
class EventTrace;
}

namespace app {

class PlayerBot;

// The assets folder: `flag` when given (it must be a folder, else UsageError);
// otherwise the first "assets" folder holding scene0.json found next to the
// program or in a folder above it (build/release/webspinner finds repo/assets);
// otherwise ./assets when it holds scene0.json. Throws eng::AssetError when none.
std::string findAssetsDir(const std::string& flag, const std::string& programPath);

class Session {
public:
    // Throws UsageError (a --level without its scene file, a trace file that
    // cannot be written, an output file that is one of the run's inputs) and
    // eng::AssetError (no assets, no start-up scene, a bad input script).
    Session(const AppOptions& options, const std::string& programPath);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const AppOptions& options() const { return options_; }
    const std::string& assetsDir() const { return assetsDir_; }
    const eng::ComponentRegistry& registry() const { return registry_; }
    eng::Engine& engine() { return *engine_; }

    // Loads the first scene (--level) and starts the input script, if any.
    void start();
    // True once a level has been won (the OnWin event was raised).
    bool won() const { return wins_ > 0; }
    // Levels won in this run (a bot goes on to the next level after each).
    int wins() const { return wins_; }
    // The player bot, when --bot was given.
    PlayerBot* bot() { return bot_.get(); }

    // True when the run should end now: the snapshot is written (or could not be),
    // or the trace cannot be written any more.
    bool finished() const { return snapshotDone_ || traceFailed(); }
    bool traceFailed() const;
    // After the run: the exit code a failed trace or snapshot gives (printing the
    // one line that says why), or `code` when both went well. A trace whose reader
    // closed the pipe ends the run quietly with 0.
    int finish(int code);

    // Writes the --snapshot file; called at the end of the first frame at --at.
    void writeSnapshot();

private:
    AppOptions options_;
    std::string assetsDir_;
    eng::ComponentRegistry registry_;  // outlives the engine, whose scene factory reads it
    std::unique_ptr<eng::Engine> engine_;
    void checkOutputs() const;
    void sceneLoaded(eng::Scene& scene);
    static void missingReference(void* self, const eng::MissingReport& r);

    std::unique_ptr<TraceOutput> traceOut_;
    std::unique_ptr<game::EventTrace> trace_;
    std::optional<eng::InputScript> script_;
    std::unique_ptr<PlayerBot> bot_;  // feeds the engine's input: dies after it
    int wins_ = 0;
    bool snapshotDone_ = false;
    std::string snapshotError_;
};

}  // namespace app

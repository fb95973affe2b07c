#pragma once
// EventTrace: writes every game event raised, one JSON object per line, with the game
// time and frame number. On each scene load it writes a scene line and subscribes to
// the twelve events of every Gameplay of the new scene:
//   {"t":1.5,"frame":90,"scene":1}
//   {"t":1.5166666,"frame":91,"event":"OnMove","dir":[1,0,0],"speed":0.5}
// Numbers are written the same way every run, so the same inputs give the same bytes.
// Each line is flushed at once. The trace only listens; the game runs the same with or
// without it.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

namespace game {

class Gameplay;
struct EventTraceWriters;

class EventTrace {
public:
    // Keeps references to both; a trace destroyed before the engine stops writing.
    EventTrace(eng::Engine& engine, std::ostream& out);
    ~EventTrace() = default;
    EventTrace(const EventTrace&) = delete;
    EventTrace& operator=(const EventTrace&) = delete;

    // Subscribes to the events of one game state (done for every Gameplay found at a
    // scene load).
    void watch(Gameplay& gameplay);
    uint64_t linesWritten() const { return lines_; }
    // A line from outside the game (the player bot's decisions), in the same
    // stream: {"t":...,"frame":...,"bot":"<what>"}.
    void note(const char* key, std::string_view what);
    // A step that ended on a missing reference (the engine reports each cause once):
    //   {"t":2.5,"frame":150,"missing":"missing reference
    //   (Animator)","object":"Player","component":"SpiderBase"}
    void missing(const eng::MissingReport& report);

private:
    friend struct EventTraceWriters;
    void sceneLoaded(eng::Scene& scene);
    void write(const char* event, const std::string& payload);

    eng::Engine& engine_;
    std::ostream& out_;
    uint64_t lines_ = 0;
    // Watched by the engine callback and the event entries: once the trace is gone
    // they are skipped.
    std::shared_ptr<eng::LifeToken> life_ = std::make_shared<eng::LifeToken>();
};

}  // namespace game

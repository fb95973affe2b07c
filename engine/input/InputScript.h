#pragma once
// Input scripts: pointer and key events at given game times, replayed into Input.
// docs/input-scripts.md describes the text format. A recording made with
// InputRecorder is a script too, so `--record` followed by `--script` replays a
// session.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace eng {

struct ScriptEvent {
    using Type = InputEvent::Kind;
    double time = 0.0;  // game time, seconds
    Type type = Type::PointerMove;
    int pointerId = 0;
    Key key = Key::A;
    // A fraction of the screen (0..1 on both axes) or pixels. Pixels written
    // under a `screen W H` line are scaled from that size to the current one.
    Vec2 position{0.0f};
    bool fraction = false;
    Vec2 reference{0.0f};  // the `screen` size for pixels; zero: as written
    int line = 0;          // where it was written, for messages

    // The position in pixels on a screen of `screen` pixels.
    Vec2 pixels(Vec2 screen) const;
};

class InputScript {
public:
    // Events one script may hold (drags count each step); more is surely a fault,
    // and would only fill memory.
    static constexpr size_t kMaxEvents = 1'000'000;
    // Pixel coordinates beyond this are refused.
    static constexpr double kMaxPixels = 1e6;

    // Throws AssetError(path, "line N", message) for a fault, and for a file that
    // cannot be read.
    static InputScript load(const std::string& path);
    static InputScript parse(const std::string& text, const std::string& fileName);

    // Sorted by time; events of the same time keep the order they were written in.
    const std::vector<ScriptEvent>& events() const { return events_; }
    const std::string& fileName() const { return fileName_; }
    // Time of the last event (0 for an empty script).
    double duration() const { return events_.empty() ? 0.0 : events_.back().time; }

private:
    std::vector<ScriptEvent> events_;
    std::string fileName_;
};

// Replays a script. At the start of every frame (after the clocks advance, before
// frame step 1) it injects every event whose time is at most the frame's game
// time, time().time (eng::waitPassed); the frame then sees them. So an event at t is
// seen by the first frame whose game time reaches t: events at 0 are seen by the
// first frame.
class InputScriptPlayer : public EngineService, public InputSource {
public:
    explicit InputScriptPlayer(Engine& engine);
    // Starts `script` from its beginning; a running script is replaced. Times are
    // absolute game times.
    void play(const InputScript& script);
    void stop();
    bool playing() const { return next_ < events_.size(); }
    size_t eventsPlayed() const { return next_; }

    void pump(Input& input) override;

private:
    Engine& engine_;
    Screen& screen_;
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

// Records the person's input as a script. While recording, the window layer sends
// its events through the recorder (which passes them on to Input); each is stamped
// with the game time of the frame that applies it, so a replay applies it in the
// frame with the same game time. Positions are written in pixels under a
// `screen W H` line, so the replay scales them to its own screen size.
class InputRecorder : public EngineService {
public:
    explicit InputRecorder(Engine& engine);

    void start();
    void stop();
    bool recording() const { return recording_; }

    // Same as Input's; recorded only while recording.
    void press(Key k);
    void release(Key k);
    void pointerDown(int id, Vec2 position);
    void pointerMove(int id, Vec2 position);
    void pointerUp(int id, Vec2 position);

    // The recording in script format.
    std::string text() const;
    // Throws AssetError(path, "", message) when the file cannot be written.
    void save(const std::string& path) const;
    size_t eventCount() const { return eventCount_; }

    void beginFrame() override;

private:
    void add(std::string what);

    Engine& engine_;
    Input& input_;
    Screen& screen_;
    bool recording_ = false;
    std::vector<std::string> pending_;  // applied at the next frame start
    std::vector<std::string> lines_;
    int screenW_ = 0, screenH_ = 0;  // last `screen` line written
    size_t eventCount_ = 0;
};

}  // namespace eng

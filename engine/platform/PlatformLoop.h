#pragma once
// The windowed run: one window, its renderer and debug overlay, the SDL event
// pump, pausing and the frame pacing. The app builds the engine, hands it over
// and calls run(); a browser build calls runOneFrame() from its own main loop.
//
// Policies kept here and nowhere else:
// - The time scale: set once from `timeScale` (the game speed) at start; the
//   pause control is its only other writer (0 while hidden or unfocused).
// - F1 toggles the overlay; the overlay's free camera (objects tagged
//   kFreeCameraTag) is shown exactly while the overlay is.
// - A press on one of the overlay's windows is the overlay's, not the game's.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/PauseControl.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/Window.h"

namespace eng {

class Engine;
class GlRenderer;
class InputRecorder;
class Scene;

struct PlatformOptions {
    WindowOptions window;
    // Game time per real second (1 = normal speed).
    float timeScale = 1.0f;
    // Stop once game time reaches this.
    std::optional<double> untilSeconds;
    // Asked after every frame; true ends the run (a won level, ...).
    std::function<bool()> stopWhen;
    // A PNG of the first frame whose game time reaches `screenshotAt`; the run
    // ends once it is written.
    std::string screenshotFile;
    double screenshotAt = 0;
    // Input goes through the engine's InputRecorder, which passes it on.
    bool recordInput = false;
    // Frames a second at most, where the swap does not wait for the display
    // (offscreen, some X servers); 0 for no cap.
    int maxFps = 60;
    // Called with every key and pointer event the person makes, before it is
    // delivered (an attract mode hands the control back on the first one).
    std::function<void(const InputEvent&)> onPersonInput;
};

class PlatformLoop {
public:
    // Opens the window (throws WindowError) and starts the renderer. The
    // engine's scene may be loaded before or after.
    PlatformLoop(Engine& engine, const PlatformOptions& options);
    ~PlatformLoop();
    PlatformLoop(const PlatformLoop&) = delete;
    PlatformLoop& operator=(const PlatformLoop&) = delete;

    // One frame: events, the engine's frame, the drawing and the swap. False once
    // the run is over (quit, the until time, the stop condition, the screenshot
    // written or failed); further calls do nothing and return false.
    bool runOneFrame();
    // runOneFrame until the run is over. Returns 0, or 1 when it failed (error()).
    int run();
#ifdef __EMSCRIPTEN__
    // The browser's form of run(): returns at once, and the page's animation
    // frames call runOneFrame until the run is over; then `done` gets run()'s
    // result. The loop must outlive the run (main has returned by then). The
    // page's Module.onFirstFrame, if any, is called after the first frame.
    void runInBrowser(std::function<void(PlatformLoop&, int)> done);
#endif

    // Why the run failed (a screenshot that could not be written); empty otherwise.
    const std::string& error() const {
        return error_;
    }
    bool finished() const {
        return finished_;
    }

    Window& window() {
        return *window_;
    }
    GlRenderer& renderer() {
        return *renderer_;
    }
    PauseControl& pause() {
        return pause_;
    }

private:
    void pumpEvents();
    void handle(const SDL_Event& e, const ScreenMetrics& m);
    void toggleOverlay();
    void end() {
        finished_ = true;
    }
    void pace();

    using Clock = std::chrono::steady_clock;

    Engine& engine_;
    PlatformOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    SdlInputTranslator translator_;
    PauseControl pause_;
    InputRecorder* recorder_ = nullptr;
    Scene* shownScene_ = nullptr;  // the scene the free cameras were last set for
    Clock::time_point last_{};
    Clock::time_point frameStart_{};
    bool firstFrame_ = true;
    bool finishFrames_ = false;
    bool finished_ = false;
    bool shotTaken_ = false;
    FrameImage shot_;
    std::string error_;
#ifdef __EMSCRIPTEN__
    std::function<void(PlatformLoop&, int)> done_;
    bool firstFrameShown_ = false;
#endif
};

}  // namespace eng

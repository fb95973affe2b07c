#pragma once
// Pauses the game (time scale 0) while the window is hidden, minimised or
// without focus, and restores it when the window comes back, dropping the
// time that piled up in the physics accumulator meanwhile.
#include "engine/core/Engine.h"

namespace eng {

class PauseControl {
public:
    // Automated runs (screenshots) keep going when the focus moves elsewhere.
    bool pauseOnFocusLoss = true;

    void setHidden(bool hidden, Engine& engine) {
        hidden_ = hidden;
        update(engine);
    }
    void setFocused(bool focused, Engine& engine) {
        unfocused_ = !focused;
        update(engine);
    }
    bool paused() const { return paused_; }

private:
    void update(Engine& engine) {
        const bool want = hidden_ || (pauseOnFocusLoss && unfocused_);
        if (want == paused_) return;
        paused_ = want;
        if (paused_) {
            saved_ = engine.time().timeScale;
            engine.time().timeScale = 0.0f;
        } else {
            engine.time().timeScale = saved_;
            engine.resetAccumulator();
        }
    }
    bool hidden_ = false, unfocused_ = false, paused_ = false;
    float saved_ = 1.0f;
};

}  // namespace eng

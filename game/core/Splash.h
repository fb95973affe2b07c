#pragma once
// Splash: the one game component of the start-up scene. Starts the two analytics
// services, then loads the first playable level after a short pause.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace game {

class Splash : public eng::Component {
    WS_COMPONENT(Splash)
public:
    Splash();

    void onFirstFrame() override;
    // Waits 1 s of game time, then loads scene 1. Started by name.
    eng::Routine StartGame();

private:
    // The reporting service's project key: a build setting, not a designer field.
    std::string key;
};

}  // namespace game

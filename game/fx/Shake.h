#pragma once
// Shake: shakes the virtual camera on its own object when the game state raises
// OnShake, by holding the amplitude gain of the camera's noise stage at the asked
// amplitude for the asked seconds, then setting it to 0.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {
class CameraNoise;
class VirtualCamera;
}  // namespace eng

namespace game {

class Gameplay;

class Shake : public eng::Component {
    WS_COMPONENT(Shake)
public:
    eng::Ref<eng::VirtualCamera> vcam;  // found when enabled
    eng::Ref<eng::CameraNoise> perlin;  // the noise stage of vcam
    bool subs = false;                  // Shaking is subscribed to OnShake

    // The handler of OnShake.
    void Shaking(float amplitude, float seconds);

    void onEnable() override;
    void onFirstFrame() override;
    void onDestroy() override;

private:
    void subscribe();
    // The game state subscribed to, so a Shake destroyed before the level ends
    // leaves no handler behind.
    eng::Ref<Gameplay> subscribedTo_;
};

}  // namespace game

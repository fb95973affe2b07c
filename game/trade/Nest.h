#pragma once
// Nest: the goal of the level. Every slave spider that arrives raises OnUpgrade
// with id 0; the nest counts its current level's price down and, at the end of it,
// levels up and swaps its model for the next level's. After the last level it ends
// the level: game over, the end camera, a shake, then the queen walks out and the
// nest removes itself.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TemplateRef.h"
#include "engine/tween/Tween.h"

namespace eng {
class WorldLabel;
}

namespace game {

class Gameplay;

class Nest : public eng::Component {
    WS_COMPONENT(Nest)
public:
    eng::Ref<eng::Object> portal;     // ground marker: grows and tints while the spider is in
    eng::Ref<eng::Object> vcam;       // the end camera, switched on at the end
    eng::Ref<eng::Object> nestModel;  // pulses on each arrival, shakes at the end
    eng::TemplateRef vfx;             // copied with the queen
    eng::Ref<eng::Object> buffFX;     // the effect played on each arrival ("Play")
    eng::Color colorDefault{1.0f};
    eng::Color colorInside{1.0f};              // while the spider is in and there are coins
    eng::Color colorNoCoins{1.0f};             // while the spider is in and there are none
    eng::TemplateRef queen;                    // a SpiderQueen template
    eng::Ref<eng::Object> spawn;               // where the queen and vfx appear
    eng::Ref<eng::Object> endPos;              // where the queen is sent
    std::vector<eng::Ref<eng::Object>> jump;   // the queen's jump points
    std::vector<eng::Ref<eng::Object>> nests;  // one model per nest level
    eng::Ref<eng::WorldLabel> value;           // arrivals still needed

    // Arrivals the current level still needs.
    int32_t V() const { return v; }

    // The handler of OnUpgrade.
    void Upgrade(int32_t type);
    // The end of the level.
    void OnComplete();

    void onFirstFrame() override;
    void onDestroy() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerLeave(eng::Collider& other) override;

private:
    void showValue();
    void swapModel(int32_t finished);

    int32_t v = 0;
    eng::Ref<Gameplay> subscribedTo_;
    eng::TweenId pulse_ = 0;     // the running arrival pulse
    eng::Vec3 restScale_{1.0f};  // nestModel's scale between pulses
};

}  // namespace game

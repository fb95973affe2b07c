#pragma once
// Fly: hovers over the mesh at a height drawn once, and flies from waypoint to
// waypoint without ever pausing.
#include <vector>

#include "engine/core/Object.h"
#include "game/prey/Bug.h"

namespace game {

class Fly : public Bug {
    WS_COMPONENT(Fly)
public:
    void ExtraStart() override;
    void CocoonProgress(int32_t id, float progress) override;
    void CocoonEnd() override;
    // Picks a waypoint and heads for it.
    void NewDestine();
    // Caught: stops for good, pinned at `lastPosition`.
    void CanMove(eng::Vec3 lastPosition);

    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    // ---- FLY SETUP ----
    float minRange = 0;  // hover height bounds (the agent's base offset)
    float maxRange = 0;
    std::vector<eng::Ref<eng::Object>> desactives;  // body parts hidden on the finished cocoon
    eng::TemplateRef spiderwebFX;
    eng::Ref<eng::Object> model;  // grown in at start
    // Run-time.
    bool once = false;  // a web took it
    eng::Vec3 lastPosition{0.0f};

    void OnCocoon();
};

}  // namespace game

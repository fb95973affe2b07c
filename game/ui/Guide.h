#pragma once
// Guide: leads a first-time player through the first cycle of play. Its object
// (an arrow or a hand that bounces) hovers over the next useful place: the first
// build spot, then the web with prey, then a buyer, then the nest. A step is done
// once: standing at the build spot, the first finished cocoon, the first sale,
// the first arrival at the nest (or a buy of its level). A later step done first
// counts the earlier ones as done. After the last step the marker hides.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace eng {
class Rigidbody;
}

namespace game {

class Bug;

class Guide : public eng::Component {
    WS_COMPONENT(Guide)
public:
    // The places, in order; an empty one is passed over.
    eng::Ref<eng::Object> buildSpot, web, buyer, nest;
    eng::Ref<eng::Object> player;        // the player's spider
    eng::Ref<eng::Object> marker;        // what is shown; hidden after the last step
    eng::Vec3 offset{0.0f, 2.5f, 0.0f};  // above the place
    float reach = 1.5f;                  // standing within this of the build spot does step 1

    static constexpr int kSteps = 4;
    // The step shown now (0 build spot, 1 web, 2 buyer, 3 nest), kSteps when done.
    int Step() const;
    bool Done(int step) const { return step >= 0 && step < kSteps && done[step]; }

    void onFirstFrame() override;
    void onFrame() override;

private:
    void Complete(int step);
    const eng::Ref<eng::Object>& target(int step) const;
    void Cocoon(eng::Rigidbody& cocoon);
    void Sold(Bug& bug);
    void Upgrade(int32_t id);

    bool done[kSteps] = {false, false, false, false};
};

}  // namespace game

#pragma once
// BillboardFX: keeps its object turned the way the main camera looks, so labels
// and icons in the world always face the player.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeInfo.h"

namespace game {

class BillboardFX : public eng::Component {
    WS_COMPONENT(BillboardFX)
public:
    eng::Ref<eng::Object> camTransform;  // the main camera, found on the first frame

    void onFirstFrame() override;
    void onFrame() override;

private:
    uint64_t turnedAt_ = 0;  // transform clock after the last turn (0: none yet)
    const eng::Object* turnedTo_ = nullptr;
    // What the last turn was made from and what it left in the local rotation.
    eng::Quat look_{1, 0, 0, 0}, parentTurn_{1, 0, 0, 0}, held_{1, 0, 0, 0};
};

}  // namespace game

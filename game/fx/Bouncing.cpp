/*
 * Two scale tweens start each other from their completion callbacks, so the pulse repeats without
 * any per-frame code until the object's tweens are cancelled.
 */
#include "game/fx/Bouncing.h"

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Tween.h"

namespace game {

void Bouncing::describe(eng::TypeBuilder<Bouncing>& b) {
    b.field("speed", &Bouncing::speed)
        .field("scale1", &Bouncing::scale1)
        .field("scale2", &Bouncing::scale2);
    b.op("Animation", &Bouncing::Animation).op("CancelLeans", &Bouncing::CancelLeans);
}
WS_COMPONENT_IMPL(Bouncing)

void Bouncing::Animation() {
    // The callback holds a handle, not `this`: if the component is gone when the tween completes,
    // get() gives null and the chain ends.
    eng::Ref<Bouncing> me(this);
    eng::tweens(scene())
        .scale(object(), eng::Vec3(scale1), speed)
        .ease(eng::Ease::InOutSine)
        .realTime()
        .onComplete([me] {
            if (Bouncing* b = me.get()) b->Loop();
        });
}

void Bouncing::Loop() {
    eng::Ref<Bouncing> me(this);
    // With speed 0.5 this swing and the one back to scale1 take one real second together.
    eng::tweens(scene())
        .scale(object(), eng::Vec3(scale2), speed)
        .ease(eng::Ease::InOutSine)
        .realTime()
        .onComplete([me] {
            if (Bouncing* b = me.get()) b->Animation();
        });
}

void Bouncing::CancelLeans() {
    eng::tweens(scene()).cancel(object());
}

}  // namespace game

/*
 * Remembers the object's scale on creation and runs each bounce as one scale tween, keeping its id
 * so the next play can cancel it.
 */
#include "engine/fx/PunchScale.h"

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Tween.h"

namespace eng {

void PunchScale::describe(TypeBuilder<PunchScale>& b) {
    b.field("amount", &PunchScale::amount).field("duration", &PunchScale::duration);
    b.op("Play", &PunchScale::Play);
}
WS_COMPONENT_IMPL(PunchScale)

void PunchScale::onCreate() {
    rest_ = object().localScale();
}

void PunchScale::Play() {
    TweenSystem& tw = tweens(scene());
    if (tw.isActive(tween_)) tw.cancel(tween_);
    object().setLocalScale(rest_);
    // A rest height of 2 with amount.y 0.25 passes 2.5 to the tween.
    tween_ = tw.scale(object(), rest_ * (Vec3(1.0f) + amount), duration).ease(Ease::Punch).id();
}

}  // namespace eng

/*
 * Plays a coin's pickup as a chain of tweens. The trigger is off for the first half second, then
 * waits for the player; a touch switches it off again and starts a 0.75 second rise, followed by a
 * 0.25 second drop. The value is credited when the drop ends, about a second after the touch, and
 * the coin then destroys itself.
 */
#include "game/trade/Coin.h"

#include "engine/core/MissingReference.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/core/Gameplay.h"

namespace game {

void Coin::describe(eng::TypeBuilder<Coin>& b) {
    b.field("value", &Coin::value);
}
WS_COMPONENT_IMPL(Coin)

eng::Collider& Coin::volume() const {
    auto* c = object().get<eng::Collider>();
    if (!c)
        throw eng::MissingReference("missing reference (coin " + object().name + ": no collider)");
    return *c;
}

void Coin::onFirstFrame() {
    startRoutine(Arm());
}

eng::Routine Coin::Arm() {
    volume().setEnabled(false);
    co_await eng::WaitSeconds(0.5f);
    volume().setEnabled(true);
}

void Coin::onTriggerEnter(eng::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    eng::Collider& v = volume();
    if (!v.enabled()) return;  // already taken (an enter delivered in the same step)
    v.setEnabled(false);

    eng::Object& self = object();
    auto& tw = eng::tweens(scene());
    // The callbacks run long after this call returns, so they hold handles instead of raw
    // pointers.
    eng::Ref<Coin> me(this);
    eng::Ref<eng::Object> player(&other.object());
    tw.rotateAxis(self, eng::Axis::Z, random().range(-180.0f, 180.0f), 0.75f);
    tw.moveY(self, 4.0f, 0.75f).ease(eng::Ease::OutQuad).onComplete([me, player] {
        Coin& c = me.require();
        eng::Object& o = c.object();
        auto& t = eng::tweens(c.scene());
        // Where the player is as the coin drops: it does not chase the player after.
        const eng::Vec3 to = player->position();
        t.rotateAxis(o, eng::Axis::Z, 0.0f, 0.25f);
        t.move(o, to, 0.25f);
        // The three drop tweens share one duration, so the end of the shrink stands for the end of
        // the whole drop.
        t.scale(o, eng::Vec3(0.0f), 0.25f).onComplete([me, player] {
            Coin& c = me.require();
            auto& t = eng::tweens(c.scene());
            // If the player is gone by now, only the pop is skipped; the coin is still credited.
            if (eng::Object* p = player.get()) {
                eng::Ref<eng::Object> pr(p);
                t.scale(*p, eng::Vec3(1.2f), 0.1f).onComplete([pr] {
                    if (eng::Object* q = pr.get())
                        eng::tweens(q->scene()).scale(*q, eng::Vec3(1.0f), 0.1f);
                });
            }
            // The value is read from the coin, so the credit comes before the destroy.
            Gameplay::I().OnModifyCoinSuccess(c.value);
            c.object().destroy();
        });
    });
}

}  // namespace game

/*
 * Counts arriving spiders against the current level's price and shows the remainder on a label.
 * Each OnUpgrade event of type 0 takes one off; reaching zero advances the level index in the
 * shared game state, then either loads the next price and swaps the model or starts the ending.
 * The ending and the model swap run on in tween callbacks after the event has returned, so they
 * read the state afresh. Separately, the trigger handlers scale and tint the portal marker.
 */
#include "game/trade/Nest.h"

#include "engine/core/MissingReference.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/fx/DestroyAfter.h"
#include "engine/physics/Collider.h"
#include "engine/ui/WorldLabel.h"
#include "game/core/Gameplay.h"
#include "game/fx/Effects.h"
#include "game/fx/Tint.h"
#include "game/level/SpiderQueen.h"
#include "game/player/SpiderBase.h"

namespace game {

void Nest::describe(eng::TypeBuilder<Nest>& b) {
    b.field("portal", &Nest::portal)
        .field("vcam", &Nest::vcam)
        .field("nestModel", &Nest::nestModel)
        .field("vfx", &Nest::vfx)
        .field("buffFX", &Nest::buffFX)
        .field("colorDefault", &Nest::colorDefault)
        .field("colorInside", &Nest::colorInside)
        .field("colorNoCoins", &Nest::colorNoCoins)
        .field("queen", &Nest::queen)
        .field("spawn", &Nest::spawn)
        .field("endPos", &Nest::endPos)
        .field("jump", &Nest::jump)
        .field("nests", &Nest::nests)
        .field("value", &Nest::value);
    b.op("OnComplete", &Nest::OnComplete);
}
WS_COMPONENT_IMPL(Nest)

void Nest::onFirstFrame() {
    Gameplay& g = Gameplay::I();
    g.OnUpgrade.subscribe<&Nest::Upgrade>(this);
    // Remembered so that onDestroy unsubscribes from this same instance, and does nothing if it
    // has gone first.
    subscribedTo_.reset(&g);
    // Taken before any pulse runs, as it is the scale an interrupted pulse is put back to.
    if (eng::Object* m = nestModel.get()) restScale_ = m->localScale();
    // A level whose price list is empty (or already used up) has nothing left to count.
    v = g.idLvl >= 0 && size_t(g.idLvl) < g.priceLvl.size() ? g.priceLvl[size_t(g.idLvl)] : 0;
    showValue();
}

void Nest::onDestroy() {
    if (Gameplay* g = subscribedTo_.get()) g->OnUpgrade.unsubscribe<&Nest::Upgrade>(this);
}

void Nest::showValue() {
    value->text = std::to_string(v);
}

void Nest::Upgrade(int32_t type) {
    if (type == 0) {
        eng::Object& m = nestModel.require();
        auto& tw = eng::tweens(scene());
        // A pulse settles back where it began: one cut short by the next arrival
        // would leave the model a little bigger each time, so it restarts from rest.
        if (tw.isActive(pulse_)) {
            tw.cancel(pulse_);
            m.setLocalScale(restScale_);
        }
        pulse_ = tw.scale(m, eng::Vec3(1.25f), 0.5f).ease(eng::Ease::Punch).id();
        playEffect(buffFX.require());
        Gameplay& g = Gameplay::I();
        const int32_t id = g.idLvl;
        // With prices {2, 3}, two arrivals bring v to 0, the index goes to 1 and v becomes 3;
        // three more bring the index to 2, the size of the list, and OnComplete runs. An arrival
        // after that takes v to -1, which does not match the test for 0, so the ending is not
        // started twice.
        v -= 1;
        if (v == 0) {  // only the step from 1 to 0 levels up
            g.idLvl = id + 1;
            if (size_t(g.idLvl) == g.priceLvl.size()) {
                OnComplete();
            } else if (size_t(g.idLvl) < g.priceLvl.size()) {
                v = g.priceLvl[size_t(g.idLvl)];
                // Passes the index of the level just finished, since g.idLvl already points to the
                // next one.
                swapModel(id);
            }
        }
    }
    showValue();
}

// Shrinks the finished level's model, then hides it and grows the one for the level that is
// current at that moment.
void Nest::swapModel(int32_t finished) {
    if (finished < 0 || size_t(finished) >= nests.size())
        throw eng::MissingReference("missing reference (Nest.nests: no model for a level)");
    eng::Object& old = nests[size_t(finished)].require();
    eng::Ref<Nest> me(this);
    eng::Ref<eng::Object> oldRef(&old);
    eng::tweens(scene())
        .scale(old, eng::Vec3(0.0f), 0.25f)
        .ease(eng::Ease::InBack)
        .onComplete([me, oldRef] {
            if (eng::Object* o = oldRef.get()) o->setActive(false);
            Nest& n = me.require();
            // The level current now: a later level-up may have come in the meantime,
            // and after the last level there is no model to show.
            const int32_t now = Gameplay::I().idLvl;
            if (now < 0 || size_t(now) >= n.nests.size()) return;
            eng::Object& next = n.nests[size_t(now)].require();
            next.setActive(true);
            // Zeroed in the same callback that activates it, so the model grows from nothing
            // instead of appearing at full size.
            next.setLocalScale(eng::Vec3(0.0f));
            eng::tweens(n.scene()).scale(next, eng::Vec3(1.0f), 0.25f).ease(eng::Ease::OutBack);
        });
}

void Nest::OnComplete() {
    Gameplay::I().OnGameOverSuccess();
    vcam.require().setActive(true);
    // The counter display: two levels above the label.
    eng::Object& label = value.require().object();
    // A label with fewer than two ancestors simply hides nothing.
    if (eng::Object* p = label.parent())
        if (eng::Object* display = p->parent()) display->setActive(false);
    Gameplay::I().OnShakeSuccess(5.0f, 3.0f);
    eng::Ref<Nest> me(this);
    // Each loop takes 0.1 second, so 25 of them hold the queen back for about 2.5 seconds, while
    // the game over was already reported at the start.
    eng::tweens(scene())
        .move(nestModel.require(), object().position() + eng::Vec3(0.1f), 0.1f)
        .ease(eng::Ease::Shake)
        .loops(25)
        .onComplete([me] {
            Nest& n = me.require();
            eng::Scene& s = n.scene();
            const eng::Vec3 at = n.spawn->position();
            eng::Object& q = s.instantiate(n.queen, at, eng::Quat(1, 0, 0, 0));
            eng::destroyAfter(s.instantiate(n.vfx, at, eng::Quat(1, 0, 0, 0)), 2.0f);
            SpiderQueen* queen = q.get<SpiderQueen>();
            if (!queen)
                throw eng::MissingReference("missing reference (Nest.queen: no SpiderQueen)");
            queen->NewDestine(n.endPos->position());
            queen->jumpPos = n.jump;
            // Last, because the queen's target and jump points are read from the nest; its
            // onDestroy then drops the OnUpgrade subscription.
            n.object().destroy();
        });
}

void Nest::onTriggerEnter(eng::Collider& other) {
    if (!other.object().get<SpiderBase>()) return;
    eng::Object& p = portal.require();
    eng::tweens(scene()).scale(p, eng::Vec3(1.25f), 0.5f).ease(eng::Ease::InOutSine);
    // The colour is chosen once, on entry; this handler does not follow later changes in the coin
    // total.
    tintTo(p, Gameplay::I().coins > 0 ? colorInside : colorNoCoins, 0.5f);
}

void Nest::onTriggerLeave(eng::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    eng::Object& p = portal.require();
    eng::tweens(scene()).scale(p, eng::Vec3(1.0f), 0.5f).ease(eng::Ease::InOutSine);
    tintTo(p, colorDefault, 0.5f);
}

}  // namespace game

/*
 * Runs a one-time cocoon buyer from the spider's arrival to the leap that ends its business.
 * Entering the trigger starts a sale routine, which hands cocoons to AddPayment; each flight ends
 * in Payment, which counts down the matching row of lstBugs and calls Jump when that row reaches
 * 0. Jump sets completed, the flag that stops the running sale and makes later entries and exits
 * do nothing. The end of the leap tween then calls SwitchObjects, which changes the level.
 */
#include "game/trade/Toad.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Format.h"
#include "engine/ui/WorldLabel.h"
#include "game/core/Gameplay.h"
#include "game/fx/Tint.h"
#include "game/player/SpiderBase.h"
#include "game/prey/Bug.h"
#include "game/trade/Station.h"

namespace game {

void Toad::describe(eng::TypeBuilder<Toad>& b) {
    b.field("portal", &Toad::portal)
        .field("infoPanel", &Toad::infoPanel)
        .field("model", &Toad::model)
        .field("colorDefault", &Toad::colorDefault)
        .field("colorInside", &Toad::colorInside)
        .field("colorNoCocoons", &Toad::colorNoCocoons)
        .field("paymentPoint", &Toad::paymentPoint)
        .field("head", &Toad::head)
        .field("txtLadybug", &Toad::txtLadybug)
        .field("txtCricket", &Toad::txtCricket)
        .field("txtFlies", &Toad::txtFlies)
        .field("flyAmount", &Toad::flyAmount)
        .field("ladybugAmount", &Toad::ladybugAmount)
        .field("cricketAmount", &Toad::cricketAmount)
        .field("rig", &Toad::rig)
        .field("jump", &Toad::jump)
        .field("actives", &Toad::actives)
        .field("deactives", &Toad::deactives);
    b.op("UpdatePanel", &Toad::UpdatePanel).op("Jump", &Toad::Jump);
}
WS_COMPONENT_IMPL(Toad)

void Toad::onFirstFrame() {
    eng::Object& m = model.require();
    // Taken before any pulse has touched the model, because Pulse falls back to this scale.
    restScale_ = m.localScale();
    anim.reset(m.getInChildren<eng::Animator>(true));
    // Cleared first so that there is one row per prey kind; Payment finds its row by type and
    // UpdatePanel picks the label the same way.
    lstBugs.clear();
    lstBugs.emplace_back(BugType::fly, flyAmount, 0, 0);
    lstBugs.emplace_back(BugType::ladybug, ladybugAmount, 0, 0);
    lstBugs.emplace_back(BugType::cricket, cricketAmount, 0, 0);
    infoPanel->setLocalScale(eng::Vec3(0.0f));
    UpdatePanel();
}

void Toad::UpdatePanel() {
    for (const Prices& p : lstBugs) {
        station::labelFor(*this, p.Type())->text = eng::formatString("{0}", p.Changes());
    }
}

void Toad::setOpen(bool on) {
    anim->setBool("open", on);
}

void Toad::onTriggerEnter(eng::Collider& other) {
    SpiderBase* spider = other.object().get<SpiderBase>();
    if (!spider || completed) return;
    // A spider without cocoons still gets the panel and the portal tint, but the model stays
    // closed and no sale starts.
    if (station::greet(*this, *spider)) {
        setOpen(true);
        OnPay(*spider);
    }
}

// Runs for as long as the spider stands here. The model closes once the spider's back is empty,
// even if the last cocoon is still in flight.
void Toad::onTriggerStay(eng::Collider& other) {
    const SpiderBase* spider = other.object().get<SpiderBase>();
    if (!spider) return;
    eng::Vec3 to = other.object().position();
    if (!spider->LstCocoons().empty() && !completed)
        to.y = 3.0f;  // where the cocoons rise to on their way
    else
        setOpen(false);
    // The head moves at a limited speed instead of snapping: a step of 0.02 s brings it at most
    // 0.2 units closer.
    station::follow(head.require(), to, deltaTime());
}

void Toad::onTriggerLeave(eng::Collider& other) {
    if (!other.object().compareTag("Player") || completed) return;
    // Half a second back to this local position; if the spider returns sooner, greet cancels the
    // move so that it does not work against follow.
    station::farewell(*this, eng::Vec3(0.0f, 5.0f, 5.0f));
    setOpen(false);
}

void Toad::OnPay(SpiderBase& spider) {
    station::startSale(*this, spider);
}

void Toad::AddPayment(Bug& cocoon) {
    // Two legs of 0.25 s, so a cocoon is booked half a second after it leaves the back, about when
    // the next one sets off.
    station::flyToPayment(*this, cocoon, 0.25f, [](Toad& t, Bug& b) {
        t.Payment(b);
        t.Pulse();
    });
}

void Toad::Pulse() {
    eng::Object& m = model.require();
    auto& tw = eng::tweens(scene());
    // Cocoons come every 0.5 s and a pulse lasts 0.75 s: a pulse cut short by the
    // next would leave the model a little off its size each time, so it restarts
    // from rest.
    if (tw.isActive(pulse_)) {
        // Cancelled by its id, not by object, so other tweens on the model, such as the leap, keep
        // running.
        tw.cancel(pulse_);
        m.setLocalScale(restScale_);
    }
    pulse_ = tw.scale(m, eng::Vec3(1.1f), 0.75f).ease(eng::Ease::Punch).id();
}

void Toad::Payment(Bug& cocoon) {
    auto row = std::find_if(lstBugs.begin(), lstBugs.end(),
                            [&](const Prices& p) { return p.Type() == cocoon.type; });
    if (row != lstBugs.end()) {
        row->Changes(row->Changes() - 1);
        // One kind reaching 0 is enough, whatever the others still want: an order of 2 flies goes
        // 2, 1, 0 and the second fly triggers the leap. A cocoon already in flight can arrive
        // after that, and the completed test keeps it from starting a second leap.
        if (row->Changes() == 0 && !completed) Jump();
    }
    UpdatePanel();
    Gameplay::I().OnDestroyBugSuccess(cocoon);
}

void Toad::Jump() {
    portal->setActive(false);
    infoPanel->setActive(false);
    // The sale routine reads this through Completed() at its next half-second step and ends,
    // leaving the remaining cocoons on the spider.
    completed = true;
    rig->weight = 0.0f;
    path.clear();
    // World positions are copied now, so moving the points later does not bend the leap.
    for (const eng::Ref<eng::Object>& p : jump) path.push_back(p->position());
    eng::Object& m = model.require();
    if (!path.empty()) {
        // Faces the last point, not the next one, height difference included. A distance of almost
        // zero gives no direction to look along, so the identity rotation is used.
        const eng::Vec3 d = path.back() - m.position();
        m.setRotation(glm::length(d) <= 1e-5f ? eng::Quat(1, 0, 0, 0) : eng::lookRotation(d));
    }
    if (anim) anim->play("jump");
    StartJump();
}

void Toad::StartJump() {
    // The callback holds a handle and checks it, since the toad may be gone before the tween ends.
    eng::Ref<Toad> me(this);
    auto done = [me] {
        if (Toad* t = me.get()) t->SwitchObjects();
    };
    auto& tw = eng::tweens(scene());
    if (path.size() >= 4) {
        tw.path(model.require(), path, 15.0f)
            .speedBased()
            .ease(eng::Ease::OutSine)
            .delay(0.5f)
            .onComplete(done);
    } else {
        // Too few points for a leap: the toad stays put, and the level still changes.
        tw.value(object(), 0.0f, 1.0f, 0.5f, [](float) {}).onComplete(done);
    }
}

void Toad::SwitchObjects() {
    for (const eng::Ref<eng::Object>& o : actives)
        if (eng::Object* obj = o.get()) obj->setActive(true);
    for (const eng::Ref<eng::Object>& o : deactives)
        if (eng::Object* obj = o.get()) obj->setActive(false);
}

}  // namespace game

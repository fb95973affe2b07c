#include "game/traps/Trap.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Format.h"
#include "engine/ui/WorldLabel.h"
#include "game/core/Gameplay.h"
#include "game/player/SpiderBase.h"
#include "game/prey/Bug.h"

namespace game {

void Trap::describe(eng::TypeBuilder<Trap>& b) {
    b.field("maxWeigth", &Trap::maxWeigth, eng::atLeast(0));
    // The web breaks when its catches equal this (plus the traps level): a fraction
    // would never be met, and the web would stay used up for good.
    b.field("maxResistence", &Trap::maxResistence, eng::wholeAtLeast(0));
    b.field("midPoint", &Trap::midPoint);
    b.field("amount", &Trap::amount);
    b.field("tresistance", &Trap::tresistance);
    b.field("alertPopup", &Trap::alertPopup);
}

WS_COMPONENT_IMPL(Trap)

float Trap::trapsLevel() const {
    return float(Gameplay::I().idTraps);
}

bool Trap::AddBug(eng::Object& bug, float weight) {
    const float level = trapsLevel();
    // Reaching the weight limit exactly is allowed.
    if (currentWeigth + weight > maxWeigth + level) return false;
    if (currentResistence >= maxResistence + level) return false;
    currentResistence += 1;
    currentWeigth += weight;
    queue.emplace_back(&bug);
    UpdateUI();
    return true;
}

void Trap::Work(SpiderBase& spider) {
    // A caught prey destroyed while it waited has nothing left to spin.
    while (!queue.empty() && !queue.front()) queue.pop_front();
    if (queue.empty() && !currentBug) {
        spider.anim->setBool("work", false);
        return;
    }
    if (!currentBug) {
        currentBug = queue.front();
        queue.pop_front();
    }
    if (onPosition) {
        spider.anim->setBool("work", true);
        CurrentCocoon(spider.workSpeed);
        return;
    }
    // Bring the prey in front of the spider; each step that finds it still on its
    // way starts a further move towards where the spider stands now.
    eng::Object& self = spider.object();
    const eng::Vec3 spot = self.position() + self.forward() * 0.5f;
    eng::Object& prey = currentBug.require();
    eng::tweens(scene())
        .move(prey, spot, 0.25f)
        .ease(eng::Ease::Linear)
        .onComplete([web = eng::Ref<Trap>(this)] {
            Trap* t = web.get();
            if (!t) return;
            t->onPosition = true;
            eng::Object& o = t->currentBug.require();
            eng::Animator* a = o.get<eng::Animator>();
            if (!a) throw eng::MissingReference("Animator on " + o.name);
            a->setTrigger("onCocoon");
        });
}

void Trap::CurrentCocoon(float workSpeed) {
    // Inside the physics step the time step is the step's length: a cocoon takes
    // 10 / workSpeed seconds of standing.
    cocoonProgress += deltaTime() * workSpeed * 0.1f;
    eng::Object& prey = currentBug.require();
    Gameplay& g = Gameplay::I();
    if (cocoonProgress < 1.0f) {
        g.OnCocoonProgressSuccess(int32_t(prey.id()), cocoonProgress);
    } else {
        // Both parts are looked up before anything changes, so a prey without them
        // ends the step with the web as it was.
        Bug* bug = prey.get<Bug>();
        eng::Rigidbody* body = prey.get<eng::Rigidbody>();
        if (!bug) throw eng::MissingReference("Bug on " + prey.name);
        if (!body) throw eng::MissingReference("Rigidbody on " + prey.name);
        bug->CocoonEnd();
        cocoonProgress = 0;  // any excess over 1 is dropped
        currentWeigth -= bug->weight;
        currentBug.reset();
        onPosition = false;
        g.OnCocoonCompletedSuccess(*body);
    }
    UpdateUI();
}

void Trap::CompleteCoocoon(eng::Rigidbody&) {
    // Every web hears every completion: a used-up web with nothing waiting breaks.
    if (currentResistence == maxResistence + trapsLevel() && queue.empty()) {
        currentResistence = 0;
        Gameplay::I().OnTrapDestroySuccess(idTrap);
    }
}

void Trap::UpdateUI() {
    amount->setText(eng::formatN0(currentWeigth));
    eng::Object& popup = alertPopup.require();
    auto& tw = eng::tweens(scene());
    if (currentWeigth > 0) {
        if (!popup.activeSelf()) {
            popup.setActive(true);
            tw.scale(popup, eng::Vec3(1.0f), 0.5f).ease(eng::Ease::OutBack);
        } else if (popupHide_ != 0 && tw.isActive(popupHide_)) {
            // Weight came back while the marker was shrinking away: keep it shown.
            tw.cancel(popupHide_);
            tw.scale(popup, eng::Vec3(1.0f), 0.5f).ease(eng::Ease::OutBack);
        }
        popupHide_ = 0;
        return;
    }
    popupHide_ = tw.scale(popup, eng::Vec3(0.0f), 0.5f)
                     .ease(eng::Ease::InBack)
                     .onComplete([p = popup.ref()] {
                         if (eng::Object* o = p.get()) o->setActive(false);
                     })
                     .id();
}

void Trap::onFirstFrame() {
    Gameplay& g = Gameplay::I();
    g.OnCocoonCompleted.subscribe<&Trap::CompleteCoocoon>(this);
    subscribedTo_.reset(&g);
    alertPopup->setLocalScale(eng::Vec3(0.0f));
    UpdateUI();
}

void Trap::onDestroy() {
    if (Gameplay* g = subscribedTo_.get())
        g->OnCocoonCompleted.unsubscribe<&Trap::CompleteCoocoon>(this);
    subscribedTo_.reset();
}

void Trap::onTriggerLeave(eng::Collider& other) {
    if (SpiderBase* spider = other.object().get<SpiderBase>()) spider->anim->setBool("work", false);
}

}  // namespace game

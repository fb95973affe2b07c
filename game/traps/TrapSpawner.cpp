/*
 * Turns standing time into a web and takes the web down again when it breaks. Trigger steps only
 * note that a qualified spider is present (onStay), while onFrame advances count and calls build
 * once it passes coldDown. From then on trapMode sends each trigger step to Trap::Work instead.
 * The web reports its end through Gameplay's OnTrapDestroy, and Respawn clears the progress and
 * trapMode so that the cycle can start over.
 */
#include "game/traps/TrapSpawner.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/fx/DestroyAfter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Format.h"
#include "engine/ui/WorldImage.h"
#include "engine/ui/WorldLabel.h"
#include "game/core/Gameplay.h"
#include "game/player/SpiderBase.h"
#include "game/traps/Trap.h"

namespace game {

void TrapSpawner::describe(eng::TypeBuilder<TrapSpawner>& b) {
    b.field("trapParent", &TrapSpawner::trapParent);
    b.field("coldDown", &TrapSpawner::coldDown, eng::atLeast(0));
    b.field("portal", &TrapSpawner::portal);
    b.field("logo", &TrapSpawner::logo);
    b.field("vfx", &TrapSpawner::vfx);
    b.field("colorDefault", &TrapSpawner::colorDefault);
    b.field("colorInside", &TrapSpawner::colorInside);
    b.field("colorCant", &TrapSpawner::colorCant);
    b.field("levelRequired", &TrapSpawner::levelRequired);
    b.field("required", &TrapSpawner::required);
    b.field("load", &TrapSpawner::load);
    b.op("Respawn", &TrapSpawner::Respawn);
}

WS_COMPONENT_IMPL(TrapSpawner)

bool TrapSpawner::levelTooLow() const {
    // idLvl counts from 0 and levelRequired from 1: with idLvl 2 the displayed level is 3, which
    // is enough for a requirement of 3 but not of 4.
    return Gameplay::I().idLvl + 1 < levelRequired;
}

eng::MeshRenderer& TrapSpawner::portalRenderer() const {
    eng::MeshRenderer* r = portal->getInChildren<eng::MeshRenderer>(true);
    if (!r) throw eng::MissingReference("MeshRenderer on the portal");
    return *r;
}

// Fades the portal to the target over half a second. The getter and setter reach the renderer
// through handles, so a renderer that disappears during the fade is skipped.
void TrapSpawner::tweenPortalColor(eng::Color target) {
    eng::MeshRenderer& r = portalRenderer();
    eng::tweens(scene()).color(
        portal.require(),
        [ref = eng::Ref<eng::MeshRenderer>(&r)] { return ref ? ref->color : eng::Color(1.0f); },
        [ref = eng::Ref<eng::MeshRenderer>(&r)](eng::Color c) {
            if (eng::MeshRenderer* m = ref.get()) m->color = c;
        },
        target, 0.5f);
}

void TrapSpawner::onFirstFrame() {
    eng::Object& parent = trapParent.require();
    // Only shown objects are searched: the web must be shown when the level starts.
    Trap* web = parent.getInChildren<Trap>();
    if (!web) throw eng::MissingReference("Trap under " + parent.name);
    trap.reset(web);
    // The web sends this id back when it breaks, and Respawn compares it with the same cast of
    // id(), so the two must stay alike.
    trap->idTrap = int32_t(id());
    // Hidden only after the search above, which would not find a web under a hidden parent.
    parent.setActive(false);
    Gameplay::I().OnTrapDestroy.subscribe<&TrapSpawner::Respawn>(this);
    required->setText(eng::formatString("LEVEL REQUIRED {0}", levelRequired));
}

void TrapSpawner::onTriggerEnter(eng::Collider& other) {
    // With a web built the portal is shrunk to nothing, and swelling it here would bring it back.
    if (!other.object().compareTag("Player") || trapMode) return;
    eng::Object& p = portal.require();
    eng::tweens(scene()).scale(p, eng::Vec3(1.25f), 0.5f).ease(eng::Ease::InOutSine);
    // The tint is chosen on entry only, whereas onTriggerStay checks the level again on every
    // step.
    tweenPortalColor(levelTooLow() ? colorCant : colorInside);
}

void TrapSpawner::onTriggerStay(eng::Collider& other) {
    SpiderBase* spider = other.object().get<SpiderBase>();
    if (!spider) return;
    if (trapMode) {
        trap->Work(*spider);
        return;
    }
    // Returns before onStay is set, so the build timer does not start while the level is too low.
    if (levelTooLow()) {
        // Pops the label in when it is not up yet (or is on its way out); popping
        // it in afresh on every step would hold it at a sliver of its size.
        eng::Object& label = required->object();
        auto& tw = eng::tweens(scene());
        if (!label.activeSelf() || labelHiding_) {
            labelHiding_ = false;
            // Also drops a running hide tween together with its completion, which would otherwise
            // switch the label off after it had popped in.
            tw.cancel(label);
            label.setActive(true);
            label.setLocalScale(eng::Vec3(0.0f));
            tw.scale(label, eng::Vec3(1.0f), 0.5f).ease(eng::Ease::OutBack);
        }
        return;
    }
    load->object().setActive(true);
    // Stays set between physics steps until the spider leaves, which lets onFrame count in frame
    // time.
    onStay = true;
}

void TrapSpawner::onFrame() {
    if (!onStay || trapMode) return;
    // Progress survives leaving: with a coldDown of 2, a spider that left at 1.5 sees the fill
    // resume at 0.75 and needs just over half a second more.
    count += deltaTime();
    load->setFillAmount(count / coldDown);
    if (count > coldDown) build();
}

void TrapSpawner::build() {
    // Set before anything else, so onFrame stops counting and cannot call build again on the next
    // frame, even when the missing-template error below ends this call.
    trapMode = true;
    logo->setActive(false);
    eng::Object& parent = trapParent.require();
    auto& tw = eng::tweens(scene());
    // A rebuild quicker than the broken web's take-down: that shrink (and the hide at
    // its end) would take the new web down again, so it stops here.
    tw.cancel(parent);
    parent.setActive(true);
    // Starts from zero because the cancelled shrink may have stopped at any size.
    parent.setLocalScale(eng::Vec3(0.0f));
    tw.scale(portal.require(), eng::Vec3(0.0f), 0.5f).ease(eng::Ease::InBack);
    if (vfx) {
        eng::Object& fx = scene().instantiate(vfx, object().position(), eng::Quat(1, 0, 0, 0));
        eng::destroyAfter(fx, 3.0f);
    }
    tw.scale(parent, eng::Vec3(1.0f), 0.5f).ease(eng::Ease::OutBack);
    // Without its effect the web is still built; the missing template is counted.
    if (!vfx) throw eng::MissingReference("vfx template of " + object().name);
}

void TrapSpawner::onTriggerLeave(eng::Collider& other) {
    SpiderBase* spider = other.object().get<SpiderBase>();
    if (!spider) return;
    auto& tw = eng::tweens(scene());
    eng::Object& label = required->object();
    // The labelHiding_ test keeps a second exit during the shrink from starting it over.
    if (label.activeSelf() && !labelHiding_) {
        labelHiding_ = true;
        tw.cancel(label);
        tw.scale(label, eng::Vec3(0.0f), 0.5f)
            .ease(eng::Ease::InBack)
            .onComplete([self = eng::Ref<TrapSpawner>(this), l = label.ref()] {
                // The flag and the label are handled through separate handles, so either object
                // may be gone by the time the shrink ends.
                if (TrapSpawner* s = self.get()) s->labelHiding_ = false;
                if (eng::Object* o = l.get()) o->setActive(false);
            });
    }
    onStay = false;
    // Work is no longer called once the spider is outside, so the working animation has to be
    // ended here.
    spider->anim->setBool("work", false);
    // A built web keeps the portal at zero size; Respawn brings it back.
    if (!trapMode) {
        tw.scale(portal.require(), eng::Vec3(1.0f), 0.5f).ease(eng::Ease::InOutSine);
        tweenPortalColor(colorDefault);
    }
}

void TrapSpawner::Respawn(int32_t idtrap) {
    // Every spot subscribes to the same event, so each one ignores the ids of other webs.
    if (idtrap != int32_t(id())) return;
    count = 0;
    // Cleared at once, not after the shrink: a spider still standing here has onStay set, so the
    // next build starts counting from 0 on the next frame.
    trapMode = false;
    auto& tw = eng::tweens(scene());
    tw.scale(portal.require(), eng::Vec3(1.0f), 0.5f).ease(eng::Ease::OutBack);
    logo->setActive(true);
    load->setFillAmount(0.0f);
    tw.scale(trapParent.require(), eng::Vec3(0.0f), 0.5f)
        .ease(eng::Ease::OutBack)
        .onComplete([self = eng::Ref<TrapSpawner>(this)] {
            TrapSpawner* s = self.get();
            if (!s) return;
            s->trapMode = false;
            // Hidden only when the shrink has finished, so that the web is seen going away.
            s->trapParent->setActive(false);
        });
}

}  // namespace game

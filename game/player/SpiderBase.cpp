#include "game/player/SpiderBase.h"

#include <algorithm>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/core/Gameplay.h"
#include "game/core/Layers.h"
#include "game/prey/Bug.h"

namespace game {

void SpiderBase::describe(eng::TypeBuilder<SpiderBase>& b) {
    b.field("speed", &SpiderBase::speed, eng::inRange(0, 1000));
    b.field("workSpeed", &SpiderBase::workSpeed, eng::inRange(0, 1000));
    b.field("maxAmount", &SpiderBase::maxAmount, eng::inRange(0, 1000));
    b.field("head", &SpiderBase::head);
    b.field("cocoons", &SpiderBase::cocoons);
    b.op("Idle", &SpiderBase::Idle);
    b.op("OnStopMove", &SpiderBase::OnStopMove);
    b.op("StartJump", &SpiderBase::StartJump);
}

WS_COMPONENT_IMPL(SpiderBase)

void SpiderBase::LstCocoons(std::vector<eng::Ref<Bug>> list) {
    lstCocoons = std::move(list);
    indexCocoon = int32_t(lstCocoons.size());
}

void SpiderBase::onFirstFrame() {
    Gameplay& g = Gameplay::I();
    g.OnMove.subscribe<&SpiderBase::OnMove>(this);
    g.OnStopMove.subscribe<&SpiderBase::OnStopMove>(this);
    g.OnCocoonCompleted.subscribe<&SpiderBase::Catch>(this);
    anim.reset(object().get<eng::Animator>());
    rb.reset(object().get<eng::Rigidbody>());
}

void SpiderBase::OnMove(eng::Vec3 dir, float normalized) {
    cancelInvoke("Idle");
    speedNormalize = normalized;
    direction = dir;
}

void SpiderBase::OnStopMove() {
    speedNormalize = 0;
    direction = eng::Vec3(0.0f);
    invoke("Idle", 1.0f);
}

void SpiderBase::Idle() {
    if (!jumping) anim->setTrigger("idle");
}

void SpiderBase::onPhysicsStep() {
    const float t = deltaTime();
    anim->setFloat("walk", speedNormalize);
    if (speedNormalize > 0 && !jumping) {
        eng::Object& self = object();
        // A zero direction has nothing to look along: keep facing the same way.
        if (eng::normalizeOrZero(direction) != eng::Vec3(0.0f))
            self.setRotation(eng::lookRotation(direction, eng::Vec3(0, 1, 0)));
        eng::Object& h = head.require();
        const eng::Vec3 r = h.right();
        h.setLocalPosition(
            eng::Vec3(std::clamp(t * 10.0f * r.x, -1.25f, 1.25f), t * 10.0f * r.y, 1.5f));
        const float pace = speed + float(Gameplay::I().idSpeed);
        // The walk sets only the horizontal part: the fall (or a rise) goes on.
        eng::Rigidbody& body = rb.require();
        const eng::Vec3 walk = self.forward() * speedNormalize * pace;
        body.setVelocity(eng::Vec3(walk.x, body.velocity().y, walk.z));
    } else {
        eng::Rigidbody& body = rb.require();
        body.setVelocity(eng::Vec3(0.0f, body.velocity().y, 0.0f));
    }
}

void SpiderBase::Catch(eng::Rigidbody& x) {
    Bug* bug = x.object().get<Bug>();
    if (!bug || !bug->onCoocon) return;
    const Gameplay& g = Gameplay::I();
    if (maxAmount + float(g.idPower) <= float(indexCocoon)) return;  // full: the cocoon stays
    // The anchor is looked up before anything changes: without it the catch ends here
    // with the cocoon untouched, instead of half-taken with indexCocoon out of step
    // with lstCocoons.
    eng::Object& anchor = cocoons.require();

    x.setKinematic(true);
    eng::Object& o = x.object();
    o.layer = kLayerCocoons;
    lstCocoons.emplace_back(bug);
    const int32_t k = indexCocoon;
    o.setParent(&anchor, true);
    // Cocoons stack 0.25 units apart along the anchor's up axis, the first at the anchor.
    auto& tw = eng::tweens(scene());
    tw.moveLocal(o, eng::Vec3(0.0f, 0.25f * float(k), 0.0f), 0.25f).ease(eng::Ease::InSine);
    tw.rotateLocal(o, eng::Quat(1, 0, 0, 0), 0.25f);
    indexCocoon += 1;
}

void SpiderBase::ClearList(Bug& bug) {
    auto it = std::find_if(lstCocoons.begin(), lstCocoons.end(),
                           [&](const eng::Ref<Bug>& b) { return b.get() == &bug; });
    if (it == lstCocoons.end()) return;
    lstCocoons.erase(it);
    indexCocoon -= 1;
}

void SpiderBase::Jump(const std::vector<eng::Ref<eng::Object>>& pos, eng::Ease easeType,
                      float speed) {
    // A Catmull-Rom leap needs four points; a shorter list is a pad left unfinished.
    if (pos.size() < 4) return;
    // The points and the animator are looked up first, so a missing one ends the call
    // with the spider untouched (not stuck in the air with `jumping` set).
    std::vector<eng::Vec3> points;
    points.reserve(pos.size());
    for (const auto& p : pos) points.push_back(p->position());
    eng::Animator& animator = anim.require();

    _spe = speed;
    ease = easeType;
    path = std::move(points);
    jumping = true;
    speedNormalize = 0;
    animator.setTrigger("jump");
    StartJump();
}

void SpiderBase::StartJump() {
    if (path.empty()) return;
    eng::Object& self = object();
    const eng::Vec3 d = path.back() - self.position();
    const float len = glm::length(d);
    const eng::Vec3 flat =
        len > eng::kNormalizeEpsilon ? eng::Vec3(d.x / len, 0.0f, d.z / len) : eng::Vec3(0.0f);
    // Straight up or no way to go: keep facing the same way.
    if (eng::normalizeOrZero(flat) != eng::Vec3(0.0f)) self.setRotation(eng::lookRotation(flat));

    eng::Ref<SpiderBase> me(this);
    eng::tweens(scene()).path(self, path, _spe).speedBased().ease(ease).onComplete([me] {
        SpiderBase& s = me.require();
        s.jumping = false;
        s.anim->setTrigger("ground");
    });
}

}  // namespace game

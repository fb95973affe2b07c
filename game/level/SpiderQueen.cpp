#include "game/level/SpiderQueen.h"

#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/MissingReference.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavAgent.h"
#include "engine/tween/Tween.h"

namespace game {

void SpiderQueen::describe(eng::TypeBuilder<SpiderQueen>& b) {
    b.field("speed", &SpiderQueen::speed).field("model", &SpiderQueen::model);
    b.op("Jump", &SpiderQueen::Jump).op("StartJump", &SpiderQueen::StartJump);
}
WS_COMPONENT_IMPL(SpiderQueen)

void SpiderQueen::onCreate() {
    // At creation, so that the nest can send her off on the line after the copy.
    agent.reset(object().get<eng::NavAgent>());
    anim.reset(model ? model->get<eng::Animator>() : nullptr);
    if (eng::NavAgent* a = agent.get()) a->speed = speed + speed;
}

void SpiderQueen::NewDestine(eng::Vec3 position) {
    eng::NavAgent& a = agent.require();
    a.setDestination(position);
    canMove = true;
    a.setStopped(false);
}

void SpiderQueen::onFirstFrame() {
    eng::Object& m = model.require();
    m.setLocalScale(eng::Vec3(0.0f));
    eng::tweens(scene()).scale(m, eng::Vec3(1.0f), 0.5f).ease(eng::Ease::InBack);
}

void SpiderQueen::onFrame() {
    if (!canMove) return;
    eng::NavAgent& a = agent.require();
    // Until her path is worked out there is no distance to judge: she neither walks
    // nor stops, so a queen already at her destination attacks without a step.
    if (a.pathPending() || a.remainingDistance() == std::numeric_limits<float>::infinity()) return;
    if (a.remainingDistance() > 1.0f) {
        anim->setFloat("walk", speed * 0.5f);
        return;
    }
    anim->setFloat("walk", 0.0f);
    anim->setTrigger("attack");
    a.setStopped(true);
    canMove = false;
}

void SpiderQueen::Jump() {
    // The spline needs four points; the level supplies them.
    if (jumpPos.size() < 4)
        throw eng::MissingReference("missing reference (SpiderQueen.jumpPos: fewer than four)");
    std::vector<eng::Vec3> points;
    points.reserve(jumpPos.size());
    for (const auto& p : jumpPos) points.push_back(p->position());
    anim->setFloat("walk", 0.0f);
    path = std::move(points);
    eng::Object& self = object();
    const eng::Vec3 d = eng::normalizeOrZero(path.back() - self.position());
    // Standing on the last point there is no direction to face: she keeps her heading
    // instead of snapping round to face +z.
    if (d != eng::Vec3(0.0f)) self.setRotation(eng::lookRotation(d, eng::Vec3(0, 1, 0)));
    anim->setTrigger("jump");
    StartJump();
}

void SpiderQueen::StartJump() {
    if (path.size() < 4) return;
    // The leap moves her object by tween: her agent would pull her back to the mesh.
    if (eng::NavAgent* a = agent.get()) a->setEnabled(false);
    eng::Ref<SpiderQueen> me(this);
    eng::tweens(scene())
        .path(object(), path, 10.0f)
        .speedBased()
        .ease(eng::Ease::OutSine)
        .faceAlongPath()
        .delay(0.5f)
        .onComplete([me] { me->anim->setTrigger("ground"); });
}

}  // namespace game

#include "game/legs/LegController.h"

#include <algorithm>

#include "engine/core/Gizmos.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/legs/Leg.h"

namespace game {

namespace {
constexpr float kSettled = 1e-6f;
}  // namespace

void LegController::describe(eng::TypeBuilder<LegController>& b) {
    b.field("bodyTransform", &LegController::bodyTransform);
    b.field("legs", &LegController::legs);
    b.field("maxTipWait", &LegController::maxTipWait);
    b.field("bodyHeightBase", &LegController::bodyHeightBase);
    b.field("PosAdjustRatio", &LegController::PosAdjustRatio);
    b.field("RotAdjustRatio", &LegController::RotAdjustRatio);
    b.field("maxBodyOffset", &LegController::maxBodyOffset);
    b.routine("AdjustBodyTransform", &LegController::AdjustBodyTransform);
}

WS_COMPONENT_IMPL(LegController)

void LegController::onFirstFrame() {
    if (eng::Object* body = bodyTransform.get()) restLocal_ = body->localPosition();
    startRoutine(AdjustBodyTransform());
}

void LegController::onFrame() {
    const size_t n = legs.size();
    if (n < 2) return;
    // A tip lagging too far makes its group the stepping one at once.
    for (size_t i = 0; i < n; ++i)
        if (legs[i]->TipDistance() > maxTipWait) {
            stepOrder = i % 2 == 0;
            break;
        }
    for (size_t i = 0; i < n; ++i) {
        legs[i]->Movable(stepOrder);
        stepOrder = !stepOrder;
    }
    // The leg whose landing hands permission over; for an even count, the first of
    // the permitted group.
    Leg& watched = stepOrder ? legs[0].require() : legs[1].require();
    if (readySwitchOrder) {
        if (watched.Animating()) return;
        stepOrder = !stepOrder;
        readySwitchOrder = false;
        return;
    }
    if (watched.Animating()) readySwitchOrder = true;
}

eng::Routine LegController::AdjustBodyTransform() {
    for (;;) {
        // A missing body or leg skips this pass; the next step tries again.
        scene().guarded([this] { adjustBody(); });
        co_await eng::WaitAfterPhysics{};
    }
}

void LegController::adjustBody() {
    eng::Object& body = bodyTransform.require();
    // Without legs there is no centre to stand over: the body stays as it is.
    if (legs.empty()) return;
    eng::Vec3 centre(0.0f);
    bodyUp = eng::Vec3(0.0f);
    for (auto& ref : legs) {
        Leg& leg = ref.require();
        centre += leg.TipPos();
        bodyUp += leg.TipUpDir() + leg.RaycastTipNormal();
    }
    const eng::Vec3 down = -body.up();
    if (auto hit = scene().system<eng::PhysicsWorld>().raycast(body.position(), down, 10.0f))
        bodyUp += hit->normal;
    centre /= float(legs.size());
    bodyUp = eng::normalizeOrZero(bodyUp);
    bodyPos = centre + bodyUp * bodyHeightBase;

    // The body closes a share of the gap each step. That never ends in exact numbers,
    // only in the last bits of a float, which takes the best part of a minute: within
    // a micrometre (and below, a millionth of a radian) it counts as there and stays.
    const eng::Vec3 p = body.position();
    if (glm::length(bodyPos - p) > kSettled)
        body.setPosition(p + (bodyPos - p) * std::clamp(PosAdjustRatio, 0.0f, 1.0f));
    if (maxBodyOffset > 0.0f) {
        // Feet the body cannot reach (a spider in mid-leap over ground far below) would
        // pull it off the spider that carries it: it goes no farther than this.
        const eng::Object* carrier = body.parent();
        const eng::Vec3 rest = carrier ? carrier->transformPoint(restLocal_) : restLocal_;
        const eng::Vec3 off = body.position() - rest;
        const float len = glm::length(off);
        if (len > maxBodyOffset) body.setPosition(rest + off * (maxBodyOffset / len));
    }

    // With nothing to average (no ground found, no step taken yet) there is no tilt
    // to aim for: the body keeps its rotation.
    if (bodyUp == eng::Vec3(0.0f)) {
        bodyRight = bodyForward = eng::Vec3(0.0f);
        bodyRotation = body.rotation();
        return;
    }
    bodyRight = glm::cross(bodyUp, body.forward());
    bodyForward = glm::cross(bodyRight, bodyUp);
    // Heading straight along bodyUp leaves no forward in the plane: keep the rotation.
    if (eng::normalizeOrZero(bodyForward) == eng::Vec3(0.0f)) {
        bodyRotation = body.rotation();
        return;
    }
    bodyRotation = eng::lookRotation(bodyForward, bodyUp);
    const eng::Quat now = body.rotation();
    const eng::Quat aim = glm::dot(now, bodyRotation) < 0.0f ? -bodyRotation : bodyRotation;
    if (glm::length(eng::Vec4(aim.x - now.x, aim.y - now.y, aim.z - now.z, aim.w - now.w)) >
        kSettled)
        body.setRotation(glm::slerp(now, bodyRotation, std::clamp(RotAdjustRatio, 0.0f, 1.0f)));
}

void LegController::onDrawGizmos(eng::Gizmos& g) {
    g.color = {1, 0, 0, 1};
    g.line(bodyPos, bodyPos + bodyRight);
    g.color = {0, 1, 0, 1};
    g.line(bodyPos, bodyPos + bodyUp);
    g.color = {0, 0, 1, 1};
    g.line(bodyPos, bodyPos + bodyForward);
}

}  // namespace game

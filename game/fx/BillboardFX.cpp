#include "game/fx/BillboardFX.h"

#include <cstring>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraSystem.h"

namespace game {

namespace {
bool sameBits(const eng::Quat& a, const eng::Quat& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

void BillboardFX::describe(eng::TypeBuilder<BillboardFX>& b) {
    b.field("camTransform", &BillboardFX::camTransform);
}
WS_COMPONENT_IMPL(BillboardFX)

void BillboardFX::onFirstFrame() {
    eng::Camera* cam = scene().system<eng::CameraSystem>().mainCamera();
    camTransform.reset(cam ? &cam->object() : nullptr);
}

void BillboardFX::onFrame() {
    const eng::Object& cam = camTransform.require();
    // Neither the camera nor we (nor a parent) turned since the last frame: we
    // still face it.
    if (turnedAt_ != 0 && &cam == turnedTo_ && cam.unmovedSince(turnedAt_) &&
        object().unmovedSince(turnedAt_))
        return;
    // Look at our own position plus the camera's forward: our axes become the camera's.
    // Every billboard turns the same way: worked out once per camera move.
    static struct {
        const eng::Object* cam = nullptr;
        uint64_t at = 0;
        eng::Quat look{1, 0, 0, 0};
    } shared;
    if (shared.cam != &cam || shared.at == 0 || !cam.unmovedSince(shared.at)) {
        shared.look = eng::lookRotation(cam.forward(), cam.up());
        shared.cam = &cam;
        shared.at = eng::Object::transformClock();
    }
    // The same look under a parent turned the same way gives the rotation we hold
    // already (setRotation would find the same bits and change nothing).
    eng::Object& self = object();
    const eng::Object* parent = self.parent();
    const eng::Quat parentTurn = parent ? parent->rotation() : eng::Quat(1, 0, 0, 0);
    if (turnedAt_ != 0 && &cam == turnedTo_ && sameBits(shared.look, look_) &&
        sameBits(parentTurn, parentTurn_) && sameBits(self.localRotation(), held_)) {
        turnedAt_ = eng::Object::transformClock();
        return;
    }
    self.setRotation(shared.look);
    look_ = shared.look;
    parentTurn_ = parentTurn;
    held_ = self.localRotation();
    turnedAt_ = eng::Object::transformClock();
    turnedTo_ = &cam;
}

}  // namespace game

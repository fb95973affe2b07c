#include "game/fx/BillboardFX.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraSystem.h"

namespace game {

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
    object().setRotation(eng::lookRotation(cam.forward(), cam.up()));
    turnedAt_ = eng::Object::transformClock();
    turnedTo_ = &cam;
}

}  // namespace game

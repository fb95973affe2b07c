#pragma once
// A virtual camera: a pose the main camera takes while this one is the shown
// virtual camera of highest priority. It follows an object at an offset and
// can turn to look at another; its CameraNoise (on the same object) shakes it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class CameraNoise;

class VirtualCamera : public Component {
    WS_COMPONENT(VirtualCamera)
public:
    int priority = 10;
    // Empty: the camera stays where its object is placed.
    Ref<Object> follow;
    // World-space offset from `follow`'s position.
    Vec3 offset{0.0f, 8.0f, -7.0f};
    // Empty: the camera keeps its object's rotation.
    Ref<Object> lookAt;
    // Seconds to (nearly, 99%) catch up with a moving target; 0 sticks to it.
    float damping = 0.0f;

    // The pose it wants this frame, before damping.
    Vec3 targetPosition() const;
    Quat targetRotation(Vec3 from) const;
    // Moves its object toward the target pose; the first update after being
    // shown jumps straight there.
    void updatePose(float dt);
    Vec3 position() const;
    Quat rotation() const;

    CameraNoise* noise() const;
    uint64_t enableOrder() const { return enableOrder_; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class CameraSystem;
    uint64_t enableOrder_ = 0;
    bool placed_ = false;
};

}  // namespace eng

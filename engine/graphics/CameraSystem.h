#pragma once
// Puts the main camera where the shown virtual camera of highest priority is
// (ties: the most recently shown), then adds that camera's noise. Runs after
// every component's after-frame step, so the targets have moved already.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace eng {

class Camera;
class VirtualCamera;

class CameraSystem : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::cameras;
    explicit CameraSystem(Scene& scene) : scene_(scene) {}

    void afterFrame() override;
    // One update with a time step of `dt` game seconds (afterFrame uses the frame's).
    void update(float dt);

    // The live camera tagged "MainCamera", else the first live camera; null if none.
    Camera* mainCamera() const;
    // The live virtual camera that drives the main camera; null if none.
    VirtualCamera* activeVirtualCamera() const;

    void cameraEnabled(Camera& c);
    void cameraDisabled(Camera& c);
    void virtualCameraEnabled(VirtualCamera& v);
    void virtualCameraDisabled(VirtualCamera& v);

private:
    Scene& scene_;
    std::vector<Camera*> cameras_;
    std::vector<VirtualCamera*> virtualCameras_;
    uint64_t enableCounter_ = 0;
    uint32_t lastActive_ = 0;  // id of the virtual camera shown last update
    // Blend from the pose the camera had when another virtual camera took over.
    Vec3 blendFromPosition_{0.0f};
    Quat blendFromRotation_{1, 0, 0, 0};
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    Vec3 lastPosition_{0.0f};
    Quat lastRotation_{1, 0, 0, 0};
    bool hasLast_ = false;
};

}  // namespace eng

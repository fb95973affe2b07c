/*
 * Picks one virtual camera and writes its pose to the main camera's object on each update. Cameras
 * join and leave the lists through the enabled and disabled calls; the lists hold plain pointers
 * and own nothing. An update poses the live virtual cameras first, then chooses, blends if the
 * choice changed, and adds noise last.
 */
#include "engine/graphics/CameraSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraNoise.h"
#include "engine/graphics/VirtualCamera.h"

namespace eng {

namespace {
template <class T>
void eraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

void CameraSystem::cameraEnabled(Camera& c) {
    if (std::find(cameras_.begin(), cameras_.end(), &c) == cameras_.end()) cameras_.push_back(&c);
}
void CameraSystem::cameraDisabled(Camera& c) {
    eraseValue(cameras_, &c);
}

void CameraSystem::virtualCameraEnabled(VirtualCamera& v) {
    // Counted up even for a camera already in the list, so enabling it again wins ties.
    v.enableOrder_ = ++enableCounter_;
    if (std::find(virtualCameras_.begin(), virtualCameras_.end(), &v) == virtualCameras_.end())
        virtualCameras_.push_back(&v);
}
void CameraSystem::virtualCameraDisabled(VirtualCamera& v) {
    eraseValue(virtualCameras_, &v);
}

Camera* CameraSystem::mainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras_) {
        if (!c->isLive()) continue;
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

VirtualCamera* CameraSystem::activeVirtualCamera() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : virtualCameras_) {
        if (!v->isLive()) continue;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->enableOrder_ > best->enableOrder_))
            best = v;
    }
    return best;
}

void CameraSystem::afterFrame() {
    update(scene_.engine().time().deltaTime);
}

void CameraSystem::update(float dt) {
    // Those not chosen are posed too, so a camera that takes over already has a current pose.
    for (VirtualCamera* v : virtualCameras_)
        if (v->isLive()) scene_.guarded(v, [&] { v->updatePose(dt); });

    Camera* cam = mainCamera();
    VirtualCamera* active = activeVirtualCamera();
    if (!cam || !active) {
        // With no active virtual camera this stores 0, which makes the next one cut in instead of
        // blending from an old pose.
        lastActive_ = active ? active->id() : 0;
        return;
    }

    if (active->id() != lastActive_) {
        if (lastActive_ != 0 && hasLast_ && cam->blendTime > 0) {
            blendFromPosition_ = lastPosition_;
            blendFromRotation_ = lastRotation_;
            blendElapsed_ = 0;
            blendDuration_ = cam->blendTime;
        } else {
            blendDuration_ = 0;
        }
        lastActive_ = active->id();
    }

    Vec3 pos = active->position();
    Quat rot = active->rotation();
    if (blendDuration_ > 0) {
        blendElapsed_ += std::max(dt, 0.0f);
        const float t = std::min(blendElapsed_ / blendDuration_, 1.0f);
        // Eases in and out: a quarter of the way through, t = 0.25 gives e of about 0.156. The end
        // pose is read afresh each update, so the blend follows a moving target.
        const float e = t * t * (3 - 2 * t);
        pos = glm::mix(blendFromPosition_, pos, e);
        rot = glm::slerp(blendFromRotation_, rot, e);
        if (t >= 1) blendDuration_ = 0;
    }
    // Saved before noise is added, so a later blend does not start from a shaken pose. A takeover
    // in the middle of a blend starts from the pose reached so far.
    lastPosition_ = pos;
    lastRotation_ = rot;
    hasLast_ = true;

    if (CameraNoise* n = active->noise(); n && n->isLive()) {
        // The position offset comes first because it is measured along the axes as they were
        // before the noise turns them.
        pos += rot * n->positionOffset();
        rot = rot * eulerDegrees(n->rotationOffsetDegrees());
    }
    cam->object().setPosition(pos);
    cam->object().setRotation(rot);
}

}  // namespace eng

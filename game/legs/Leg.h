#pragma once
// Leg: one procedurally stepping leg of a spider model. It keeps its tip planted
// while the body travels on, probes the ground under `rayOrigin` every frame, and
// when the tip lags more than `tipMoveDist` behind that ground point (and its
// LegController permits it, `Movable`) it carries the tip there in a short arched
// step that overshoots by `tipPassOver`. It holds the tip's world position itself
// (TipPos) and places `ikTarget`, which the leg's IK constraint reaches for.
//
// At creation the leg's object and `rayOrigin` move under `bodyTransform`
// (keeping their world placement) so they travel with the body; `ikTarget` must
// not travel with it, or the tip would not stay planted between steps.
#include "engine/anim/Curve.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace game {

class Leg : public eng::Component {
    WS_COMPONENT(Leg)
public:
    eng::Ref<eng::Object> bodyTransform;  // the body the leg hangs from
    eng::Ref<eng::Object> rayOrigin;      // where the ground probe starts
    eng::Ref<eng::Object> ikTarget;       // what the leg's IK constraint reaches for
    eng::Curve speedCurve;                // step progress over normalized step time
    eng::Curve heightCurve;               // lift over step progress, times tipMaxHeight
    float tipMaxHeight = 0.2f;
    float tipAnimationTime = 0.15f;  // nominal step duration, seconds
    float ikOffset = 1.0f;           // target's distance from the tip along the body's up
    float tipMoveDist = 0.55f;       // the leg wants to step beyond this lag
    float maxRayDist = 7.0f;
    float tipPassOver = 0.2f;  // how far past the ground point a step aims

    // Interval between two samples of a step: a step has a fixed number of samples
    // whatever the frame rate.
    static constexpr float tipAnimationFrameTime = 1.0f / 60.0f;

    // ---- state, read by the LegController (which writes Movable) ----
    eng::Vec3 TipPos() const { return tipPos_; }
    void TipPos(eng::Vec3 v) { tipPos_ = v; }
    eng::Vec3 TipUpDir() const { return tipUpDir_; }
    void TipUpDir(eng::Vec3 v) { tipUpDir_ = v; }
    eng::Vec3 RaycastTipPos() const { return raycastTipPos_; }
    void RaycastTipPos(eng::Vec3 v) { raycastTipPos_ = v; }
    eng::Vec3 RaycastTipNormal() const { return raycastTipNormal_; }
    void RaycastTipNormal(eng::Vec3 v) { raycastTipNormal_ = v; }
    bool Animating() const { return animating_; }
    void Animating(bool v) { animating_ = v; }
    bool Movable() const { return movable_; }
    void Movable(bool v) { movable_ = v; }
    float TipDistance() const { return tipDistance_; }
    void TipDistance(float v) { tipDistance_ = v; }

    // The step: lift-off now, then one sample every tipAnimationFrameTime.
    eng::Routine AnimateLeg();
    // Puts the IK target at the tip, ikOffset along the body's up, turned so its
    // up axis points at the tip.
    void UpdateIKTargetTransform();

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDrawGizmos(eng::Gizmos& g) override;

private:
    eng::Vec3 tipPos_{0.0f};
    eng::Vec3 tipUpDir_{0.0f};
    eng::Vec3 raycastTipPos_{0.0f};
    eng::Vec3 raycastTipNormal_{0.0f};
    bool animating_ = false;
    bool movable_ = false;
    float tipDistance_ = 0.0f;
    // The running step.
    float timer = 0.0f;
    eng::Vec3 startingTipPos{0.0f};
    eng::Vec3 tipDirVec{0.0f};
};

}  // namespace game

#pragma once
// Oscillate: swings its object about a local axis and bobs it along a local offset,
// sin-shaped, around the pose it had when made: beating wings, swinging legs, a
// hovering body. Optionally driven by the Animator on the object or a parent: the
// float `phaseParam` (in cycles) shifts the phase, so copies do not move in step,
// with `whileBool` set the motion runs only while that flag is set, and with
// `whileState` only while the animator plays that state; otherwise it settles back
// to rest in a quarter of a second. `lift` is added on the half of the cycle in
// which the bob moves forward (cos > 0), so a foot moved by `move` steps in an arc:
// lifted as it swings forward, on the ground as it pushes back.
//
// When its object holds nothing else but drawn parts (meshes, lines, lights) and
// everything below it is drawn parts or other Oscillates, nothing but the
// renderer reads the pose it writes: then each frame only keeps the pose's
// inputs (phase, eased weight, fields) and the object writes it when something
// reads it (the renderer before a draw, a snapshot, any other read), which a
// headless run mostly never does. The test is made again after each tree change.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DrawnOnly.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace eng {

class Animator;

class Oscillate : public Component {
    WS_COMPONENT(Oscillate)
    // Everything the pose depends on, as the frame step saw it.
    struct Pose {
        float angle = 0.0f;  // radians
        float weight = 0.0f;
        float degrees = 0.0f;
        Vec3 axis{0.0f};
        Vec3 move{0.0f};
        Vec3 lift{0.0f};
    };
    // What every frame step reads and writes, first and close together (a level
    // has well over a hundred of these).
    Ref<Animator> anim_;
    float weight_ = 1.0f;  // eases in and out with `whileBool`
    Pose pending_;         // kept while the write is deferred
    // Only drawn parts read this object's placement (other Oscillates below write only
    // their own objects).
    DrawnOnlyCheck onlyDrawn_;
    const float* phaseSlot_ = nullptr;
    const bool* boolSlot_ = nullptr;
    const Animator* boundTo_ = nullptr;

public:
    Vec3 axis{0, 0, 1};      // local axis of the swing
    float degrees = 0.0f;    // swing amplitude
    Vec3 move{0.0f};         // bob amplitude, local
    float frequency = 1.0f;  // cycles a second
    float phase = 0.0f;      // in cycles
    std::string phaseParam;  // animator float added to the phase
    std::string whileBool;   // animator flag that must be set; empty: always
    std::string whileState;  // animator state that must be playing; empty: any
    Vec3 lift{0.0f};         // raise, local, on the forward half of the cycle

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void write(const Pose& pose);
    void writeDeferredPose() override;

    Vec3 restPosition_{0.0f};
    Quat restRotation_{1, 0, 0, 0};
    Vec3 axisSeen_{0.0f};  // `axis` when unitAxis_ was worked out
    float axisLength_ = 0.0f;
    Vec3 unitAxis_{0.0f};
    // The names the animator's parameters (phaseSlot_, boolSlot_, of boundTo_)
    // were looked up by: looked up again when the animator or a name changes.
    std::string boundPhase_, boundBool_;
    void bind(Animator& a);
};

}  // namespace eng

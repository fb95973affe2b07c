#pragma once
// Two-bone inverse kinematics: a chain root -> mid -> tip (hip, knee, foot; or
// shoulder, elbow, hand) bent so that the tip reaches a target.
//
// TwoBoneIK is the constraint on one chain; IKRig groups the constraints below it
// in the hierarchy under one weight. Every frame, after the after-frame steps, the
// IK system puts each chain back in the pose it had when the constraint was
// enabled (its bind pose) and bends it toward the target, blended by the
// constraint's weight times its rig's weight. So the pose drawn in a frame uses
// the targets as that frame's steps left them.
//
// When the chain and everything below its root are only drawn (meshes, lines), the
// bend is owed to the bones' first reader instead (the renderer before it draws, a
// snapshot, a test): a headless run that never looks at the legs never bends them.
// The reader sees the bend for the targets as they are when it reads, which at the
// end of a frame is what an immediate bend would have left.
//
// The knee bends toward `hint` (an object; without one, the way the knee points in
// the bind pose). Degenerate cases stay put and finite: a target out of reach
// stretches the chain straight toward it; a target at the root folds the chain
// along its bind direction; a hint on the line root-to-target falls back to the
// bind pose's bend.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DrawnOnly.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace eng {

struct TwoBoneSolution {
    Vec3 mid;  // where the mid joint goes
    Vec3 tip;  // where the tip goes
};

// Joint positions for a chain whose root stays at `root`, with bone lengths
// `upper` (root to mid) and `lower` (mid to tip), reaching for `target`, the mid
// joint bending toward `hint`. `restMid` and `restTip` are the joints' current
// places, used where the target or the hint leaves the answer open.
TwoBoneSolution solveTwoBone(Vec3 root, float upper, float lower, Vec3 target, Vec3 hint,
                             Vec3 restMid, Vec3 restTip);

class IKRig;

class TwoBoneIK : public Component {
    WS_COMPONENT(TwoBoneIK)
public:
    Ref<Object> root;     // the first bone's joint (hip)
    Ref<Object> mid;      // the second bone's joint (knee), a descendant of root
    Ref<Object> tip;      // the end of the chain (foot), a descendant of mid
    Ref<Object> target;   // what the tip reaches for
    Ref<Object> hint;     // optional: the knee bends toward it
    float weight = 1.0f;  // 0 leaves the bind pose, 1 reaches fully

    // Bends the chain now with the given weight (the IK system calls it).
    void solve(float w);
    // The weight applied: weight × the enclosing rig's, clamped to [0, 1].
    float effectiveWeight() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void bend(Object& a, Object& b, Object& c, Vec3 goal, Object* hintObject, float w);
    void writeDeferredPose() override;
    bool bound_ = false;
    bool pending_ = false;  // a bend owed to the bones' next reader
    float pendingWeight_ = 0.0f;
    Ref<Object> owedRoot_, owedMid_;  // the bones that wait for it
    // The chain from root down holds nothing but drawn parts: then only a reader of
    // the bones needs the bend.
    DrawnOnlyCheck onlyDrawn_;
    Quat bindRoot_{1, 0, 0, 0}, bindMid_{1, 0, 0, 0};
    // The last solve: the transform clock after it (0: none yet) and its inputs.
    uint64_t solvedAt_ = 0;
    float solvedWeight_ = 0.0f;
    std::array<const Object*, 5> solvedParts_{};  // root, mid, tip, target, hint
};

class IKRig : public Component {
    WS_COMPONENT(IKRig)
public:
    float weight = 1.0f;  // scales every constraint below this object
};

// Solves the scene's live constraints once a frame, in the order they were enabled.
class IKSystem : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::ik;
    explicit IKSystem(Scene& scene) : scene_(scene) {}
    void add(TwoBoneIK& c);
    void afterFrame() override;
    size_t constraintCount() const { return constraints_.size(); }

private:
    Scene& scene_;
    std::vector<Ref<TwoBoneIK>> constraints_;
};

}  // namespace eng

#pragma once
// LegController: coordinates the Legs of a spider model and poses its body.
//
// Every frame it decides which legs may start a step: legs at even positions of
// `legs` form one group, odd positions the other; permission passes to the other
// group once the first leg of the stepping group has lifted off and landed, unless
// a tip lags more than `maxTipWait` behind its ground point, whose group then
// steps at once. After every physics step it moves the body toward a point
// `bodyHeightBase` above the centre of the tips and tilts it toward the averaged
// ground and lift directions, keeping its heading, a fixed fraction per step.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace game {

class Leg;

class LegController : public eng::Component {
    WS_COMPONENT(LegController)
public:
    eng::Ref<eng::Object> bodyTransform;  // the body that is posed
    std::vector<eng::Ref<Leg>> legs;      // even and odd positions form the two groups
    float maxTipWait = 0.5f;
    float bodyHeightBase = 0.25f;
    float PosAdjustRatio = 0.1f;  // share of the way to the target place per physics step
    float RotAdjustRatio = 0.2f;  // share of the turn to the target rotation per physics step
    // How far (world units) the pose may take the body from the place it had on its
    // parent at the first frame; 0 sets no limit. Keeps the body with a spider whose
    // feet are out of reach, as in a leap.
    float maxBodyOffset = 0.0f;

    // The pose: one pass now, then one after every physics step.
    eng::Routine AdjustBodyTransform();

    // Read-outs for tests and the overlay: which group the next pass permits
    // (true: even positions), whether the watched leg has lifted off, and the
    // latest pose target.
    bool permitsEvenGroup() const { return stepOrder; }
    bool waitingForLanding() const { return readySwitchOrder; }
    eng::Vec3 targetPosition() const { return bodyPos; }
    eng::Vec3 targetUp() const { return bodyUp; }

    void onFirstFrame() override;
    void onFrame() override;
    void onDrawGizmos(eng::Gizmos& g) override;

private:
    // One pass of the pose.
    void adjustBody();

    bool stepOrder = true;
    bool readySwitchOrder = false;
    eng::Vec3 bodyPos{0.0f};
    eng::Vec3 bodyUp{0.0f};
    eng::Vec3 bodyRight{0.0f};
    eng::Vec3 bodyForward{0.0f};
    eng::Quat bodyRotation{1, 0, 0, 0};
    eng::Vec3 restLocal_{0.0f};  // the body's local position on the first frame
};

}  // namespace game

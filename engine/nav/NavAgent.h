#pragma once
// NavAgent: walks its object over the scene's navigation mesh. All agents of a
// scene share one crowd (NavSystem), which steers them around each other; the
// object follows its agent every frame (position, plus `baseOffset` in height) and
// turns towards where it walks at `angularSpeed`.
//
// Disabling the component (or hiding its object) takes the agent out of the crowd
// where it stands and forgets its path; enabling puts it back at the object's
// position, snapped to the mesh. Moving the object by code while the agent is on
// (a teleport) needs warp(), or the agent pulls it back.
//
// Destinations snap to the nearest point of the mesh. A destination that cannot be
// reached (on an island, inside an obstacle) gives a partial path: the agent walks
// to the reachable point nearest to it, remainingDistance() counts down to that
// point, and pathPartial() says the path falls short.
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class NavSystem;

class NavAgent : public Component {
    WS_COMPONENT(NavAgent)
public:
    std::string agentType = "default";  // names a NavAgentType of the scene
    float radius = 0.3f;
    float height = 1.0f;
    float speed = 3.5f;             // top speed, units per second
    float angularSpeed = 360.0f;    // turning, degrees per second
    float acceleration = 8.0f;      // units per second squared
    float stoppingDistance = 0.0f;  // stops this close to the destination
    float baseOffset = 0.0f;        // height of the object above the mesh (hovering)
    bool updateRotation = true;     // turn the object towards where it walks

    // Heads for `target` (snapped to the mesh). False when no mesh lies near it;
    // the agent then keeps its old path.
    bool setDestination(Vec3 target);
    // The destination last set (as asked, before snapping).
    Vec3 destination() const { return destination_; }
    // Drops the path; the agent brakes where it is.
    void resetPath();

    bool isStopped() const { return stopped_; }
    // A stopped agent brakes and stays, keeping its path for when it goes on.
    void setStopped(bool on) { stopped_ = on; }

    // Distance left along the path: infinity while no path exists yet (none asked
    // for, or still being worked out), then shrinking as the agent walks.
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const;
    bool pathPartial() const;
    // Whether the agent is in the crowd (enabled, on a mesh, within capacity).
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

    // Where the agent is this frame: on the mesh, raised by baseOffset. The object
    // is put here every frame; between two crowd updates it goes on along the
    // agent's last step.
    Vec3 nextPosition() const;
    Vec3 velocity() const;

    // Moves the agent (and its object) to `position` at once, snapped to the mesh.
    bool warp(Vec3 position);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onDrawGizmos(Gizmos& g) override;

private:
    friend class NavSystem;
    NavSystem* system_ = nullptr;
    int crowdIndex_ = -1;
    Vec3 destination_{0.0f};
    Vec3 snapped_{0.0f};  // destination on the mesh
    bool hasDestination_ = false;
    bool requestPending_ = false;  // set before the agent joined the crowd
    bool stopped_ = false;
    // Parameters as last given to the crowd.
    float appliedSpeed_ = -1.0f, appliedAcceleration_ = -1.0f;
    float appliedRadius_ = -1.0f, appliedHeight_ = -1.0f;
    // What its parameters ask for: obstacle avoidance (sampled only on the updates with
    // a neighbour or a wall near) and visibility shortcuts (one update in two).
    bool avoids_ = false;
    bool shortcuts_ = false;
    // The largest turn of a frame, and the cosine of the half turn at or above which
    // a turn is surely within it (NavSystem::turnCosWithin).
    float turnFor_ = -1.0f, turnCos_ = 2.0f;
    // Where the agent stood before the crowd's last update, and where it is shown
    // this frame (on the mesh): between updates it goes on along that last step.
    Vec3 from_{0.0f};
    Vec3 shown_{0.0f};
    // The facing along the last velocity turned towards, and that velocity.
    Vec3 faceFor_{0.0f};
    Quat face_{1.0f, 0.0f, 0.0f, 0.0f};
    std::string appliedType_;
    // Remaining distance: the path's length after its first corner, refreshed
    // when the corridor changes; the walk to the first corner is added live.
    mutable float tailLength_ = std::numeric_limits<float>::infinity();
    mutable Vec3 firstCorner_{0.0f};
    mutable uint64_t corridorKey_ = 0;
    mutable bool tailValid_ = false;
};

}  // namespace eng

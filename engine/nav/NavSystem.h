#pragma once
// NavSystem: the navigation of one scene. It builds the navigation mesh (Recast)
// from the static colliders of the scene, once everything of a freshly loaded
// scene exists (at the start of its first frame), and runs the one crowd (Detour)
// that holds every NavAgent.
//
// The mesh: colliders on objects marked NavWalkable are ground; every other
// static, solid collider is an obstacle whose inside (and one agent radius
// around it) is cut out, as are the boxes of NavObstacle markers. Triggers and
// colliders of bodies (kinematic or dynamic) are left out.
//
// The crowd advances at the scene's frame step 5 by the scaled frame time, at its
// own rate (NavMeshSettings::crowdRate, 30 a second unless a scene says otherwise):
// every other frame at 60 frames a second. Every agent's object follows its agent
// every frame, going on along the agent's last step between two updates. The crowd holds at
// most NavMeshSettings::maxAgents agents; an agent beyond that stays out of it
// (isOnNavMesh() false) and is reported once on stderr. Detour's crowd costs every
// slot it has each update, so it starts small and grows as agents join.
// Before each update the system chooses per agent what the update does: avoidance
// is sampled only with a neighbour or a wall near, and the corridor is shortened
// to the farthest corner in sight one update in two.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace eng {

class NavAgent;
class Gizmos;

struct NavBuildSettings {
    float agentRadius = 0.3f;
    float agentHeight = 1.0f;
    float agentMaxClimb = 0.35f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0.3f;
    float cellHeight = 0.1f;
    int maxAgents = 1024;
    int minRegionSize = 4;
    float crowdRate = 30.0f;  // crowd updates a second; 0: one every frame
};

// Crowd settings of one agent type.
struct NavCrowdType {
    std::string name;
    int avoidanceQuality = 3;  // -1 off, 0..3
    unsigned char updateFlags = 0;
    float separationWeight = 2.0f;
    float collisionQueryRange = 12.0f;    // in agent radii
    float pathOptimizationRange = 30.0f;  // in agent radii
};

// Input geometry of a build, world space.
struct NavGeometry {
    std::vector<float> verts;  // x, y, z
    std::vector<int> walkableTris;
    std::vector<int> obstacleTris;
    struct Box {
        Vec3 corners[4];  // footprint, counter-clockwise seen from above
        float minY, maxY;
    };
    std::vector<Box> carve;

    int addVertex(Vec3 p);
    // A box given by its transform and size; walkable or an obstacle.
    void addBox(const Mat4& m, Vec3 center, Vec3 size, bool walkable);
    void addCarve(const Mat4& m, Vec3 center, Vec3 size);
};

class NavSystem : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::nav;
    explicit NavSystem(Scene& scene);
    ~NavSystem() override;

    Scene& scene() const { return scene_; }

    // Builds the mesh from the scene now (replacing one built before) and puts
    // every enabled agent into a new crowd. False when nothing walkable was found
    // or Recast failed; agents then stay out of the crowd.
    bool build();
    // Builds from given geometry (tests, benchmarks).
    bool build(const NavGeometry& geometry, const NavBuildSettings& settings);
    // Collects the scene's build input.
    NavGeometry gather() const;
    NavBuildSettings settings() const;
    bool built() const { return mesh_ != nullptr; }
    // Builds if the scene asked for navigation and nothing was built yet.
    void ensureBuilt();
    // Milliseconds the last build took, and its polygon count.
    double lastBuildMs() const { return lastBuildMs_; }
    int polygonCount() const;

    // The point of the mesh nearest to `p` within `extents` (half sizes) of it.
    bool nearestPoint(Vec3 p, Vec3& out, Vec3 extents = Vec3(2.0f, 4.0f, 2.0f)) const;
    // Length of the shortest path between two points of the mesh (infinity if none
    // joins them).
    float pathLength(Vec3 from, Vec3 to) const;
    // The corners of the shortest path from `from` towards `to` (both snapped onto
    // the mesh), first the start, last the end. When no path reaches `to` the
    // corners lead to the nearest reachable point and `partial` (if given) is set.
    // False when either point is off the mesh or nothing was built.
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, bool* partial = nullptr) const;

    size_t agentCount() const;  // agents in the crowd
    int agentCapacity() const { return capacity_; }
    // Slots of the crowd as it is now: it starts with firstCrowdSlots (at most the
    // capacity) and doubles when full, up to the capacity.
    int crowdSlots() const { return slots_; }
    int firstCrowdSlots = 64;

    dtNavMesh* detourMesh() const { return mesh_; }
    dtNavMeshQuery* detourQuery() const { return query_; }
    dtCrowd* detourCrowd() const { return crowd_; }

    void input() override { ensureBuilt(); }
    void frame() override;
    // Adds `dt` to the time since the crowd's last update, updates it when due, and
    // moves the agents' objects (what frame() does).
    void step(float dt);
    // Crowd updates so far, and the time between two (0: one every frame).
    unsigned updates() const { return updates_; }
    float crowdStep() const { return crowdStep_; }

    // Gives a Detour crowd the four avoidance qualities (NavAgentType::avoidanceQuality)
    // that this system's crowd has: a raw crowd made beside it then samples alike.
    static void setAvoidanceQualities(dtCrowd& crowd);

    // The cosine of half a turn at or above which the turn (2 acos, in degrees) is
    // surely at most maxTurn degrees; 2 (none) when maxTurn is 0.
    static float turnCosWithin(float maxTurn);

    // Draws the mesh's polygon edges.
    void drawMesh(Gizmos& g) const;

    // ---- by the agents ----
    void want() { wanted_ = true; }
    void addAgent(NavAgent& a);
    void removeAgent(NavAgent& a);
    const dtCrowdAgent* crowdAgent(const NavAgent& a) const;
    bool requestTarget(NavAgent& a);
    void refreshTail(const NavAgent& a) const;
    // The agent's whole path as corner points, from where it stands to its goal (the
    // overlay); empty without a path.
    void pathCorners(const NavAgent& a, std::vector<Vec3>& out) const;
    const dtQueryFilter& filter() const;

private:
    void destroyCrowd();
    void destroyMesh();
    int typeIndex(const std::string& name) const;
    void applyParams(NavAgent& a, bool force);
    dtCrowdAgentParams paramsFor(const NavAgent& a) const;
    dtCrowd* makeCrowd(int slots) const;
    bool growCrowd();
    // Before each update: which agents sample avoidance and shorten their corridor.
    void chooseUpdateWork();

    Scene& scene_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    // The crowd's first agent: Detour keeps its agents in one array of `slots_`, and
    // its getters are calls across libraries, several per agent and frame.
    dtCrowdAgent* slot0_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    int capacity_ = 0;
    int slots_ = 0;
    bool wanted_ = false;
    bool tried_ = false;
    bool warnedFull_ = false;
    double lastBuildMs_ = 0;
    float crowdRadius_ = 0.5f;
    std::vector<NavCrowdType> types_;
    std::vector<NavAgent*> agents_;   // every enabled agent, in or out of the crowd
    std::vector<NavAgent*> byIndex_;  // crowd index -> agent
    struct Spot {
        float x, z;
        int index;
    };
    std::vector<Spot> byX_;  // the agents in the crowd this update, by x
    unsigned updates_ = 0;   // crowd updates so far
    float crowdStep_ = 0;    // seconds between crowd updates; 0: every frame
    float sinceUpdate_ = 0;  // game time since the last crowd update
    float lastStep_ = 0;     // length of the last crowd update
    // Updates per visibility shortcut of an agent.
    static constexpr unsigned kShortcutEvery = 2;
};

// The navigation of `scene`.
inline NavSystem& navigation(Scene& scene) {
    return scene.system<NavSystem>();
}

}  // namespace eng

// Navigation: the mesh built from a scene's colliders, agents walking it in one crowd.
#include <DetourCrowd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Gizmos.h"
#include "engine/core/TypeInfo.h"
#include "engine/loader/SceneLoader.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAgentType.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavWalkable.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// A 20 x 20 ground (top at y = 0) with a wall across the middle, open at both ends
// only beyond |x| > 6.
struct NavWorld {
    eng::Engine engine;
    eng::Scene* scene;
    NavWorld(bool wall = true) {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "nav"));
        eng::Object& ground = scene->create("Ground");
        auto& box = ground.add<eng::BoxCollider>();
        box.size = {20, 1, 20};
        box.center = {0, -0.5f, 0};
        ground.add<eng::NavWalkable>();
        if (wall) {
            eng::Object& w = scene->create("Wall");
            w.setPosition({0, 1, 0});
            w.add<eng::BoxCollider>().size = {12, 2, 1};
        }
    }
    eng::NavAgent& agent(eng::Vec3 at, const char* name = "Agent") {
        eng::Object& o = scene->create(name);
        o.setPosition(at);
        return o.add<eng::NavAgent>();
    }
    eng::NavSystem& nav() { return eng::navigation(*scene); }
    void frames(int n) { engine.runFrames(n, kFrame); }
    // Frames up to and including the next crowd update.
    void update() {
        const unsigned before = nav().updates();
        for (int i = 0; i < 8 && nav().updates() == before; ++i) frames(1);
    }
};

bool insideWall(eng::Vec3 p) {
    return std::abs(p.x) < 6.0f && std::abs(p.z) < 0.5f;
}

TEST(Navigation, AgentWalksAroundAnObstacleToItsDestination) {
    NavWorld w;
    auto& a = w.agent({0, 0, -5});
    w.frames(1);
    ASSERT_TRUE(w.nav().built());
    ASSERT_TRUE(a.isOnNavMesh());
    const eng::Vec3 goal(0, 0, 5);
    ASSERT_TRUE(a.setDestination(goal));
    float walked = 0;
    eng::Vec3 last = a.object().position();
    for (int i = 0; i < 60 * 20 && glm::distance(a.object().position(), goal) > 0.2f; ++i) {
        w.frames(1);
        const eng::Vec3 p = a.object().position();
        ASSERT_FALSE(insideWall(p)) << "frame " << i << " at " << p.x << ", " << p.z;
        walked += glm::distance(p, last);
        last = p;
    }
    EXPECT_LT(glm::distance(a.object().position(), goal), 0.2f);
    // Around the wall: much longer than the straight 10 units.
    EXPECT_GT(walked, 15.0f);
    // The object faces where it walked last.
    EXPECT_GT(glm::length(a.object().forward()), 0.99f);
}

TEST(Navigation, RemainingDistanceIsInfiniteUntilAPathExistsThenShrinks) {
    NavWorld w;
    auto& a = w.agent({0, 0, -5});
    w.frames(1);
    EXPECT_EQ(a.remainingDistance(), kInf);  // no destination yet
    a.setDestination({0, 0, 5});
    EXPECT_EQ(a.remainingDistance(), kInf);  // asked for, not worked out
    EXPECT_TRUE(a.pathPending());
    w.frames(1);
    ASSERT_TRUE(a.hasPath());
    EXPECT_FALSE(a.pathPending());
    const float first = a.remainingDistance();
    const float path = w.nav().pathLength({0, 0, -5}, {0, 0, 5});
    EXPECT_GT(first, 15.0f);  // along the path, not the 10-unit beeline
    EXPECT_NEAR(first, path, 1.0f);
    float prev = first;
    for (int s = 0; s < 5; ++s) {
        w.frames(30);
        const float r = a.remainingDistance();
        EXPECT_LT(r, prev);
        prev = r;
    }
    w.frames(60 * 15);
    EXPECT_LT(a.remainingDistance(), 0.2f);
}

// The crowd updates at its own rate, on the frame nearest to a whole step since the
// last update, whatever the frame rate.
TEST(Navigation, CrowdUpdatesAtItsOwnRateWhateverTheFrameRate) {
    struct Case {
        float rate, dt;
        int frames, updates;
    } cases[] = {
        {30, 1.0f / 60, 120, 60},  // every other frame
        {30, 0.0166f, 120, 60},    // frames a hair short of 1/60 s: still every other
        {30, 0.0168f, 120, 60},    {30, 1.0f / 30, 60, 60},  // every frame
        {30, 1.0f / 120, 240, 60},                           // every fourth
        {30, 1.0f / 20, 40, 40},                             // slower than the rate: every frame
        {0, 1.0f / 60, 120, 120},                            // 0: every frame
        {60, 1.0f / 60, 120, 120},
    };
    for (const Case& c : cases) {
        NavWorld w(false);
        w.scene->create("Nav").add<eng::NavMeshSettings>().crowdRate = c.rate;
        auto& a = w.agent({-5, 0, 0});
        w.frames(1);
        a.setDestination({5, 0, 0});
        const unsigned before = w.nav().updates();
        w.engine.runFrames(c.frames, c.dt);
        EXPECT_EQ(int(w.nav().updates() - before), c.updates) << c.rate << " a second, dt " << c.dt;
    }
}

// Between two updates the object goes on along its agent's last step: it moves every
// frame, by the same length at a steady walk, and the remaining distance shrinks with it.
TEST(Navigation, ObjectsMoveEveryFrameBetweenCrowdUpdates) {
    NavWorld w(false);
    auto& a = w.agent({-6, 0, 0});
    a.speed = 3.0f;
    w.frames(1);
    a.setDestination({6, 0, 0});
    w.frames(60);  // up to speed
    ASSERT_GT(w.nav().crowdStep(), 0.0f);
    float remaining = a.remainingDistance();
    eng::Vec3 last = a.object().position();
    int between = 0;
    for (int i = 0; i < 60; ++i) {
        const unsigned before = w.nav().updates();
        w.frames(1);
        between += w.nav().updates() == before;
        const eng::Vec3 at = a.object().position();
        EXPECT_NEAR(glm::distance(at, last), 3.0f / 60, 1e-3f) << "frame " << i;
        EXPECT_EQ(a.nextPosition(), at);
        EXPECT_NEAR(remaining - a.remainingDistance(), 3.0f / 60, 1e-3f) << "frame " << i;
        remaining = a.remainingDistance();
        last = at;
    }
    EXPECT_EQ(between, 30);
}

TEST(Navigation, StoppedAgentStaysAndGoesOnWhenReleased) {
    NavWorld w(false);
    auto& a = w.agent({-5, 0, 0});
    w.frames(1);
    a.setDestination({5, 0, 0});
    w.frames(30);
    a.setStopped(true);
    w.frames(30);  // brakes
    const eng::Vec3 held = a.object().position();
    w.frames(120);
    EXPECT_LT(glm::distance(a.object().position(), held), 1e-3f);
    EXPECT_TRUE(a.hasPath());  // keeps its path
    // Held, it samples no velocities, even with another agent beside it; released, it
    // avoids others again as its type says. (The visibility shortcut has its own rate.)
    auto& near = w.agent(held + eng::Vec3(0, 0, 1.0f), "Beside");
    w.update();
    const dtCrowdAgent* ag = w.nav().crowdAgent(a);
    ASSERT_NE(ag, nullptr);
    const unsigned char flags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_TOPO;
    auto applied = [&] { return ag->params.updateFlags & ~DT_CROWD_OPTIMIZE_VIS; };
    EXPECT_EQ(applied(), flags & ~DT_CROWD_OBSTACLE_AVOIDANCE);
    a.setStopped(false);
    w.update();
    EXPECT_EQ(applied(), flags);
    EXPECT_GT(ag->params.maxSpeed, 0.0f);
    near.object().destroy();
    w.frames(60 * 5);
    EXPECT_LT(glm::distance(a.object().position(), eng::Vec3(5, 0, 0)), 0.2f);
}

TEST(Navigation, DisabledAgentLeavesTheCrowdAndRejoinsWhereItsObjectStands) {
    NavWorld w(false);
    auto& a = w.agent({-5, 0, 0});
    auto& b = w.agent({5, 0, 5}, "Other");
    w.frames(1);
    ASSERT_EQ(w.nav().agentCount(), 2u);
    a.setDestination({5, 0, 0});
    w.frames(20);
    a.setEnabled(false);
    EXPECT_EQ(w.nav().agentCount(), 1u);
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(a.remainingDistance(), kInf);
    // Code moves the object while the agent is off; nothing pulls it back.
    a.object().setPosition({0, 0, -7});
    w.frames(10);
    EXPECT_EQ(a.object().position(), eng::Vec3(0, 0, -7));
    a.setEnabled(true);
    EXPECT_EQ(w.nav().agentCount(), 2u);
    EXPECT_LT(glm::distance(a.nextPosition(), eng::Vec3(0, 0, -7)), 0.05f);
    w.frames(10);
    EXPECT_LT(glm::distance(a.object().position(), eng::Vec3(0, 0, -7)), 0.05f);  // no old path
    // A hidden object takes its agent out too.
    b.object().setActive(false);
    EXPECT_EQ(w.nav().agentCount(), 1u);
}

TEST(Navigation, UnreachableTargetWalksToTheNearestReachablePoint) {
    NavWorld w(false);
    // A closed pen: the target inside it cannot be reached.
    for (auto [pos, size] : {std::pair{eng::Vec3(5, 1, 3), eng::Vec3(5, 2, 0.4f)},
                             std::pair{eng::Vec3(5, 1, 7), eng::Vec3(5, 2, 0.4f)},
                             std::pair{eng::Vec3(3, 1, 5), eng::Vec3(0.4f, 2, 5)},
                             std::pair{eng::Vec3(7, 1, 5), eng::Vec3(0.4f, 2, 5)}}) {
        eng::Object& o = w.scene->create("Pen");
        o.setPosition(pos);
        o.add<eng::BoxCollider>().size = size;
    }
    auto& a = w.agent({-5, 0, -5});
    w.frames(1);
    a.setDestination({5, 0, 5});
    w.frames(60 * 10);
    ASSERT_TRUE(a.hasPath());
    EXPECT_TRUE(a.pathPartial());
    // Stands outside the pen, at its edge nearest the target, and counts down to there.
    const eng::Vec3 p = a.object().position();
    EXPECT_FALSE(p.x > 3.2f && p.x < 6.8f && p.z > 3.2f && p.z < 6.8f);
    EXPECT_LT(glm::distance(p, eng::Vec3(5, 0, 5)), 3.5f);
    EXPECT_LT(a.remainingDistance(), 0.2f);
}

TEST(Navigation, ObstacleInsidesAndMarkedBoxesAreCutOut) {
    NavWorld w;
    eng::Object& pond = w.scene->create("Pond");
    pond.setPosition({-5, 0, -5});
    pond.add<eng::NavObstacle>().size = {3, 1, 3};
    w.frames(1);
    eng::Vec3 on;
    ASSERT_TRUE(w.nav().nearestPoint({0, 2, 0}, on));  // on top of the wall
    EXPECT_FALSE(insideWall(on));
    EXPECT_LT(on.y, 0.3f);  // down on the ground, not on the wall's top
    ASSERT_TRUE(w.nav().nearestPoint({-5, 0, -5}, on));
    EXPECT_GT(std::max(std::abs(on.x + 5), std::abs(on.z + 5)), 1.5f);
    // Bodies are no ground and no obstacle.
    EXPECT_GT(w.nav().polygonCount(), 0);
    // The overlay draws the mesh.
    eng::Gizmos g;
    w.nav().drawMesh(g);
    EXPECT_GT(g.lines().size(), 8u);
}

TEST(Navigation, CrowdSettingsComeFromTheSceneAndCapacityIsCapped) {
    NavWorld w(false);
    eng::Object& cfg = w.scene->create("Navigation");
    cfg.add<eng::NavMeshSettings>().maxAgents = 2;
    auto& cheap = cfg.add<eng::NavAgentType>();
    cheap.typeName = "Prey";
    cheap.avoidanceQuality = -1;
    cheap.separation = false;
    cheap.collisionQueryRange = 4;
    auto& a = w.agent({-5, 0, 0});
    a.agentType = "Prey";
    auto& b = w.agent({5, 0, 0});
    auto& c = w.agent({0, 0, 5});
    w.frames(1);
    EXPECT_EQ(w.nav().agentCapacity(), 2);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(b.isOnNavMesh());
    EXPECT_FALSE(c.isOnNavMesh());
    const dtCrowdAgent* ag = w.nav().crowdAgent(a);
    ASSERT_NE(ag, nullptr);
    EXPECT_EQ(ag->params.updateFlags & (DT_CROWD_SEPARATION | DT_CROWD_OBSTACLE_AVOIDANCE), 0);
    EXPECT_FLOAT_EQ(ag->params.collisionQueryRange, 4 * a.radius);
    const dtCrowdAgent* bg = w.nav().crowdAgent(b);
    ASSERT_NE(bg, nullptr);
    EXPECT_NE(bg->params.updateFlags & DT_CROWD_SEPARATION, 0);  // unnamed type: full settings
    // A type or size given after the agent joined applies from the next frame.
    b.agentType = "Prey";
    b.radius = 0.5f;
    w.frames(1);
    EXPECT_EQ(bg->params.updateFlags & DT_CROWD_SEPARATION, 0);
    EXPECT_FLOAT_EQ(bg->params.radius, 0.5f);
    EXPECT_FLOAT_EQ(bg->params.collisionQueryRange, 2.0f);
    // A freed place takes the next agent enabled.
    b.setEnabled(false);
    c.setEnabled(false);
    c.setEnabled(true);
    EXPECT_TRUE(c.isOnNavMesh());
}

TEST(Navigation, HoveringAgentKeepsItsBaseOffsetAndDestroyedAgentsLeave) {
    NavWorld w(false);
    auto& a = w.agent({-5, 0, 0});
    a.baseOffset = 1.5f;
    w.frames(1);
    a.setDestination({5, 0, 0});
    w.frames(60);
    EXPECT_NEAR(a.object().position().y, 1.5f, 0.05f);
    EXPECT_NEAR(a.nextPosition().y, 1.5f, 0.05f);
    EXPECT_GT(glm::length(a.velocity()), 0.5f);
    a.object().destroy();
    w.frames(1);
    EXPECT_EQ(w.nav().agentCount(), 0u);
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

}  // namespace

namespace {

TEST(Navigation, OverlayDrawsTheMeshAndEachAgentsPath) {
    NavWorld w;
    w.scene->create("Navigation").add<eng::NavMeshSettings>();
    auto& a = w.agent({0, 0, -5});
    auto& b = w.agent({3, 0, -5}, "Idle");
    w.frames(1);
    a.setDestination({0, 0, 5});
    w.frames(2);
    eng::Gizmos g;
    w.scene->drawGizmos(g);
    auto count = [&](eng::Color c) {
        size_t n = 0;
        for (const auto& l : g.lines()) n += l.color == c;
        return n;
    };
    const size_t mesh = count(eng::Color(0.2f, 0.7f, 1.0f, 1.0f));
    const size_t paths = count(eng::Color(1.0f, 0.55f, 0.1f, 1.0f));
    EXPECT_GT(mesh, 8u);
    EXPECT_GT(paths, 1u);  // the walking agent's corners and goal; the idle one draws none
    // The path drawn starts at the agent and ends at its destination.
    bool starts = false, ends = false;
    for (const auto& l : g.lines())
        if (l.color == eng::Color(1.0f, 0.55f, 0.1f, 1.0f)) {
            starts = starts || glm::distance(l.a, a.nextPosition() + eng::Vec3(0, 0.1f, 0)) < 0.01f;
            ends = ends || glm::distance(l.b, eng::Vec3(0, 0.1f, 5)) < 0.05f;
        }
    EXPECT_TRUE(starts);
    EXPECT_TRUE(ends);
    (void)b;
}

}  // namespace

namespace {

TEST(Navigation, AgentsWalkUpARampOntoARaisedTopButNotUpItsCliffs) {
    NavWorld w(false);
    // A 1.5 high block, x 2..8, with a plank from the ground at x = -2 to its top at x = 2.
    eng::Object& block = w.scene->create("Hill");
    block.setPosition({5, 0, 0});
    auto& top = block.add<eng::BoxCollider>();
    top.size = {6, 1.5f, 6};
    top.center = {0, 0.75f, 0};
    block.add<eng::NavWalkable>();
    eng::Object& plank = w.scene->create("Ramp");
    plank.setPosition({0, 0.75f, 0});
    plank.setRotation(eng::eulerDegrees({0, 0, 20.56f}));
    plank.add<eng::BoxCollider>().size = {4.6f, 0.2f, 2};
    plank.add<eng::NavWalkable>();
    auto& a = w.agent({-6, 0, 0});
    w.frames(1);
    ASSERT_TRUE(a.setDestination({6, 1.5f, 2}));
    w.frames(60 * 8);
    EXPECT_LT(glm::distance(a.object().position(), eng::Vec3(6, 1.5f, 2)), 0.2f);
    EXPECT_FALSE(a.pathPartial());
    // Without the plank the top is an island: the walk ends at the foot of the cliff.
    plank.setActive(false);
    w.nav().build();
    a.warp({-6, 0, 0});
    a.setDestination({6, 1.5f, 2});
    w.frames(60 * 8);
    EXPECT_LT(a.object().position().y, 0.2f);
    EXPECT_TRUE(a.pathPartial());
}

// The path query a walker of its own (the player bot) steers by: corners that go
// round the wall, from the start to the end; nothing for a point off the mesh.
TEST(Navigation, FindPathGivesCornersRoundTheWall) {
    NavWorld w;
    w.agent({0, 0, -5});  // the scene asks for navigation through its agents
    w.frames(1);
    std::vector<eng::Vec3> corners;
    bool partial = true;
    ASSERT_TRUE(w.nav().findPath({0, 0, -5}, {0, 0, 5}, corners, &partial));
    EXPECT_FALSE(partial);
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.front().z, -5.0f, 0.3f);
    EXPECT_NEAR(corners.back().z, 5.0f, 0.3f);
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        length += glm::distance(corners[i - 1], corners[i]);
        // No leg of the path crosses the wall.
        const eng::Vec3 mid = (corners[i - 1] + corners[i]) * 0.5f;
        EXPECT_FALSE(insideWall(mid));
    }
    EXPECT_NEAR(length, w.nav().pathLength({0, 0, -5}, {0, 0, 5}), 0.01f);

    EXPECT_FALSE(w.nav().findPath({0, 0, -5}, {50, 0, 50}, corners));
    EXPECT_TRUE(corners.empty());
}

}  // namespace

namespace {

TEST(Navigation, SettingsOutOfRangeNameTheFileAndTheField) {
    struct Case {
        const char* component;
        const char* field;
    };
    for (const Case& c :
         {Case{R"({"type": "NavMeshSettings", "cellSize": 0})", "cellSize"},
          Case{R"({"type": "NavMeshSettings", "maxAgents": 0})", "maxAgents"},
          Case{R"({"type": "NavAgentType", "avoidanceQuality": 4})", "avoidanceQuality"},
          Case{R"({"type": "NavAgent", "radius": 0})", "radius"},
          Case{R"({"type": "NavAgent", "speed": -1})", "speed"},
          Case{R"({"type": "NavObstacle", "size": [1, -1, 1]})", "size/1"}}) {
        SCOPED_TRACE(c.component);
        eng::ComponentRegistry registry;
        eng::registerEngineTypes(registry);
        eng::Engine engine;
        const std::string text =
            std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}";
        try {
            engine.setScene(eng::loadSceneText(engine, registry, text, "nav.json", "", 1));
            ADD_FAILURE() << "loaded";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "nav.json");
            EXPECT_EQ(e.pointer(), std::string("/objects/0/components/0/") + c.field);
        }
    }
}

}  // namespace

// The crowd starts small and doubles when full. Agents already walking keep every part
// of their motion through the move: the same walk as in a crowd that never grew.
TEST(Navigation, AGrowingCrowdWalksLikeOneBuiltLarge) {
    auto walk = [](int firstSlots, std::vector<eng::Vec3>& out, int& slots) {
        NavWorld w;
        w.nav().firstCrowdSlots = firstSlots;
        std::vector<eng::NavAgent*> agents;
        auto join = [&](int i) {
            const float x = -8.0f + 1.5f * float(i % 11);
            auto& a = w.agent({x, 0, i % 2 ? -6.0f : 6.0f});
            a.setDestination({-x, 0, i % 2 ? 6.0f : -6.0f});
            agents.push_back(&a);
        };
        for (int i = 0; i < 3; ++i) join(i);
        w.frames(30);
        // Joining one a frame, mid-walk: the crowd grows twice on the way (3 -> 6 -> 12).
        for (int i = 3; i < 10; ++i) {
            join(i);
            w.frames(1);
        }
        w.frames(60);
        slots = w.nav().crowdSlots();
        out.clear();
        for (auto* a : agents) {
            EXPECT_TRUE(a->isOnNavMesh());
            out.push_back(a->object().position());
        }
        EXPECT_EQ(w.nav().agentCount(), 10u);
    };
    std::vector<eng::Vec3> grown, large;
    int grownSlots = 0, largeSlots = 0;
    walk(3, grown, grownSlots);
    walk(1024, large, largeSlots);
    EXPECT_EQ(grownSlots, 12);
    EXPECT_EQ(largeSlots, 1024);
    ASSERT_EQ(grown.size(), large.size());
    for (size_t i = 0; i < grown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grown[i], large[i]);
    }
    // Moving, not standing: every agent has left its start.
    EXPECT_GT(glm::length(grown[0] - eng::Vec3(-8, 0, 6)), 2.0f);
}

namespace {

// The prey's crowd type of the levels: low-quality avoidance, no separation, neighbours
// and walls looked for within 4 radii.
eng::NavAgentType& preyType(NavWorld& w) {
    auto& t = w.scene->create("Types").add<eng::NavAgentType>();
    t.typeName = "Prey";
    t.avoidanceQuality = 0;
    t.separation = false;
    t.collisionQueryRange = 4;
    t.pathOptimizationRange = 10;
    return t;
}

bool samples(const eng::NavSystem& nav, const eng::NavAgent& a) {
    const dtCrowdAgent* ag = nav.crowdAgent(a);
    return ag && (ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
}

}  // namespace

// Avoidance is sampled on the updates where a neighbour or a wall is within the agent's
// collision query range, and skipped in the open.
TEST(Navigation, AvoidanceIsSampledOnlyWithANeighbourOrAWallNear) {
    struct Case {
        const char* what;
        eng::Vec3 from, to;
        bool withNeighbour;  // a second agent walking the same way, `offset` from it
        eng::Vec3 offset;
        float neighbourSpeed;  // 0: the same as the agent's
        bool sampled;
    };
    const Case cases[] = {
        {"alone in the open", {-3, 0, -6}, {3, 0, -6}, false, {}, 0, false},
        {"alone along the wall", {-3, 0, -1.0f}, {3, 0, -1.0f}, false, {}, 0, true},
        {"beside another", {-3, 0, -6}, {3, 0, -6}, true, {0, 0, 0.8f}, 0, true},
        {"following a slower one", {-3, 0, -6}, {3, 0, -6}, true, {0.9f, 0, 0}, 1.0f, true},
        {"another beyond the range", {-3, 0, -6}, {3, 0, -6}, true, {0.6f, 0, 1.6f}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavWorld w;
        preyType(w);
        auto& a = w.agent(c.from);
        a.agentType = "Prey";
        eng::NavAgent* b = nullptr;
        if (c.withNeighbour) {
            b = &w.agent(c.from + c.offset, "Neighbour");
            b->agentType = "Prey";
            if (c.neighbourSpeed > 0) b->speed = c.neighbourSpeed;
        }
        w.frames(1);
        a.setDestination(c.to);
        if (b) b->setDestination(c.to + c.offset);
        for (int i = 0; i < 40; ++i) {
            w.frames(1);
            ASSERT_EQ(samples(w.nav(), a), c.sampled) << "frame " << i;
            if (b) {
                ASSERT_EQ(samples(w.nav(), *b), c.sampled) << "frame " << i;
            }
        }
        EXPECT_GT(glm::length(a.velocity()), 1.0f);  // walking all along
    }
}

// In the open the skipped sampling changes nothing a player could see: the agent walks
// the path Detour's own crowd walks with avoidance sampled every update.
TEST(Navigation, InTheOpenAnAgentWalksAsWithAvoidanceSampled) {
    NavWorld w(false);
    preyType(w);
    auto& a = w.agent({-5, 0, -3});
    a.agentType = "Prey";
    w.frames(1);
    const eng::Vec3 goal(5, 0, 2);
    a.setDestination(goal);

    dtCrowd* raw = dtAllocCrowd();
    ASSERT_TRUE(raw->init(4, 0.5f, w.nav().detourMesh()));
    eng::NavSystem::setAvoidanceQualities(*raw);
    dtCrowdAgentParams p = w.nav().crowdAgent(a)->params;
    p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS;
    const int idx = raw->addAgent(w.nav().crowdAgent(a)->npos, &p);
    ASSERT_EQ(idx, 0);
    const float ext[3] = {1, 2, 1};
    dtPolyRef ref = 0;
    float target[3];
    raw->getNavMeshQuery()->findNearestPoly(&goal.x, ext, raw->getFilter(0), &ref, target);
    ASSERT_TRUE(raw->requestMoveTarget(idx, ref, target));

    // Walking at full speed the two agree to the last tenth of a millimetre; braking
    // at the goal the sampled one only approximates the slowing desired velocity, and
    // both come to rest at the same place. The raw crowd updates when ours does, by
    // the same time.
    ASSERT_GT(w.nav().crowdStep(), 0.0f);
    float walking = 0;
    int updates = 0;
    eng::Vec3 rawAt;
    for (int i = 0; i < 60 * 6; ++i) {
        const unsigned before = w.nav().updates();
        w.frames(1);
        if (w.nav().updates() == before) continue;
        ++updates;
        raw->update(2 * kFrame, nullptr);
        const float* q = raw->getAgent(idx)->npos;
        rawAt = eng::Vec3(q[0], q[1], q[2]);
        if (glm::distance(rawAt, goal) > 1.0f)
            walking = std::max(walking, glm::distance(a.nextPosition(), rawAt));
        EXPECT_FALSE(samples(w.nav(), a));
    }
    EXPECT_EQ(updates, 60 * 6 / 2);
    EXPECT_LT(walking, 1e-4f);
    EXPECT_LT(glm::distance(a.nextPosition(), rawAt), 0.01f);
    EXPECT_LT(glm::distance(a.nextPosition(), goal), 0.1f);
    dtFreeCrowd(raw);
}

// Shortening the corridor to what the agent can see is done one update in two for each
// agent (turns in tens of centimetres of walking), and never for types that ask for none.
TEST(Navigation, VisibilityShortcutsRunOneUpdateInTwo) {
    NavWorld w;
    auto& lazy = preyType(w);
    lazy.typeName = "Lazy";
    lazy.optimizeVisibility = false;
    auto& a = w.agent({-3, 0, -6});
    auto& b = w.agent({3, 0, -6}, "Lazy");
    b.agentType = "Lazy";
    w.frames(1);
    a.setDestination({3, 0, 6});
    b.setDestination({-3, 0, 6});
    int on = 0, lazyOn = 0;
    for (int i = 0; i < 20; ++i) {
        w.update();
        on += (w.nav().crowdAgent(a)->params.updateFlags & DT_CROWD_OPTIMIZE_VIS) != 0;
        lazyOn += (w.nav().crowdAgent(b)->params.updateFlags & DT_CROWD_OPTIMIZE_VIS) != 0;
    }
    EXPECT_EQ(on, 10);
    EXPECT_EQ(lazyOn, 0);
    // Both still walk round the wall to the far side.
    w.frames(60 * 10);
    EXPECT_LT(glm::distance(a.object().position(), eng::Vec3(3, 0, 6)), 0.2f);
    EXPECT_LT(glm::distance(b.object().position(), eng::Vec3(-3, 0, 6)), 0.2f);
}

// Objects turn towards where their agent walks at most angularSpeed a second. Turns within
// the frame's limit are known from the cosine of the half angle; it must let through only
// turns the arc cosine also finds within the limit, and nearly all of them.
TEST(Navigation, TurnsWithinTheLimitAreKnownWithoutTheArcCosine) {
    for (float maxTurn : {0.0f, 0.01f, 0.5f, 6.0f, 9.0f, 45.0f, 179.0f, 360.0f}) {
        SCOPED_TRACE(maxTurn);
        const float within = eng::NavSystem::turnCosWithin(maxTurn);
        if (maxTurn == 0) {
            EXPECT_GT(within, 1.0f);
            continue;
        }
        // Every cosine from the threshold up, in steps of a few float steps near it.
        for (float c = within; c <= 1.0f; c = std::nextafter(c + (1.0f - within) * 1e-3f, 2.0f))
            ASSERT_LE(glm::degrees(2.0f * std::acos(c)), maxTurn) << c;
        EXPECT_LE(glm::degrees(2.0f * std::acos(1.0f)), maxTurn);
        // Just below it the turn is within a fraction of a percent of the limit.
        const float below = std::nextafter(within, 0.0f);
        EXPECT_GT(glm::degrees(2.0f * std::acos(below)), maxTurn * 0.99f);
    }
    // An agent still turns at its angular speed: 90 degrees a second, a half turn ahead.
    NavWorld w(false);
    auto& a = w.agent({0, 0, 0});
    a.angularSpeed = 90.0f;
    w.frames(1);
    a.setDestination({0, 0, 8});
    w.frames(10);
    const eng::Vec3 start = a.object().forward();
    a.setDestination({0, 0, -8});
    int frames = 0;
    while (glm::dot(a.object().forward(), eng::Vec3(0, 0, -1)) < 0.999f && frames < 600) {
        w.frames(1);
        ++frames;
    }
    EXPECT_GT(glm::dot(start, eng::Vec3(0, 0, 1)), 0.9f);
    EXPECT_NEAR(frames, 120, 30);  // 180 degrees at 90 a second, give or take the braking
}

// Ray casts: closest hit with point, normal and collider; layers; triggers.
#include <btBulletDynamicsCommon.h>

#include "PhysicsFixture.h"
#include "engine/alloc/AllocCounter.h"

using phystest::PhysicsScene;

TEST(Raycast, HitsTheClosestColliderWithPointNormalAndDistance) {
    PhysicsScene s;
    auto& near = s.box("Near", {0, 0, 5}, {2, 2, 2});
    s.box("Far", {0, 0, 10}, {2, 2, 2});
    auto hit = s.world->raycast({0, 0, 0}, {0, 0, 3});  // direction need not be unit length
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &near);
    EXPECT_NEAR(hit->point.z, 4.0f, 1e-4f);
    EXPECT_NEAR(hit->distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);

    std::vector<eng::RayHit> all;
    ASSERT_EQ(s.world->raycastAll({0, 0, 0}, {0, 0, 1}, all), 2u);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, &near);
    EXPECT_EQ(all[1].collider->object().name, "Far");
    EXPECT_NEAR(all[1].distance, 9.0f, 1e-4f);
}

TEST(Raycast, MissesTable) {
    struct Case {
        const char* name;
        eng::Vec3 dir;
        float maxDistance;
    };
    const Case cases[] = {
        {"pointing away", {0, 0, -1}, 100},    {"too short", {0, 0, 1}, 3.9f},
        {"zero direction", {0, 0, 0}, 100},    {"zero length", {0, 0, 1}, 0},
        {"passing beside", {1, 0, 0.1f}, 100},
    };
    PhysicsScene s;
    s.box("Box", {0, 0, 5}, {2, 2, 2});
    std::vector<eng::RayHit> all(3);  // left over from an earlier call: cleared
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(s.world->raycast({0, 0, 0}, c.dir, c.maxDistance));
        EXPECT_EQ(s.world->raycastAll({0, 0, 0}, c.dir, all, c.maxDistance), 0u);
        EXPECT_TRUE(all.empty());
    }
}

TEST(Raycast, SkipsIgnoreRaycastLayerUnlessAsked) {
    PhysicsScene s;
    auto& ignored = s.box("Ignored", {0, 0, 5});
    ignored.object().layer = eng::kLayerIgnoreRaycast;
    auto& behind = s.box("Behind", {0, 0, 8});
    auto hit = s.world->raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &behind);
    hit = s.world->raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << eng::kLayerIgnoreRaycast);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &ignored);
    EXPECT_EQ(s.world->layerMask({"Ignore Raycast"}), 1u << 2);
    EXPECT_EQ(s.world->layerFromName("Cocoons"), 3);
    EXPECT_EQ(s.world->layerName(0), "Default");
    EXPECT_THROW(s.world->layerMask({"Nope"}), std::invalid_argument);
}

TEST(Raycast, TriggersAreHitOrSkippedBySetting) {
    PhysicsScene s;
    auto& trig = s.box("Trigger", {0, 0, 5});
    trig.isTrigger = true;
    auto& wall = s.box("Wall", {0, 0, 8});
    EXPECT_TRUE(s.world->queriesHitTriggers);
    EXPECT_EQ(s.world->raycast({0, 0, 0}, {0, 0, 1})->collider, &trig);
    s.world->queriesHitTriggers = false;
    EXPECT_EQ(s.world->raycast({0, 0, 0}, {0, 0, 1})->collider, &wall);
    std::vector<eng::RayHit> all;
    EXPECT_EQ(s.world->raycastAll({0, 0, 0}, {0, 0, 1}, all), 1u);
}

TEST(Raycast, RayFromInsideAColliderIgnoresIt) {
    for (int shape = 0; shape < 3; ++shape) {
        SCOPED_TRACE(shape);
        PhysicsScene s;
        eng::Object& body = s.object("Body", {0, 1, 0});
        if (shape == 0) body.add<eng::SphereCollider>();
        if (shape == 1) body.add<eng::BoxCollider>().size = {1, 1.8f, 1};
        if (shape == 2) body.add<eng::CapsuleCollider>().height = 1.8f;
        auto& ground = s.ground();
        for (eng::Vec3 from : {eng::Vec3(0, 1, 0), eng::Vec3(0.2f, 0.3f, 0.1f)}) {
            auto hit = s.world->raycast(from, {0, -1, 0});
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->collider, &ground);
            EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
            EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
        }
    }
}

TEST(Raycast, SeesRotatedCapsulesAndMeshes) {
    PhysicsScene s;
    eng::Object& o = s.object("Log", {0, 0, 0});
    auto& cap = o.add<eng::CapsuleCollider>();
    cap.direction = eng::ShapeAxis::X;
    cap.radius = 0.5f;
    cap.height = 4;
    auto hit = s.world->raycast({1.4f, 5, 0}, {0, -1, 0});  // over the cylinder part
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    o.setRotation(eng::eulerDegrees({0, 90, 0}));  // now along z
    s.world->syncTransforms();
    EXPECT_FALSE(s.world->raycast({1.4f, 5, 0}, {0, -1, 0}));
    EXPECT_TRUE(s.world->raycast({0, 5, 1.4f}, {0, -1, 0}));

    eng::Object& ramp = s.object("Ramp", {10, 0, 0});
    ramp.add<eng::MeshCollider>().setMesh({{-1, 0, -1}, {1, 2, -1}, {1, 2, 1}, {-1, 0, 1}},
                                          {0, 1, 2, 0, 2, 3});
    hit = s.world->raycast({10, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(hit->normal, glm::normalize(eng::Vec3(-1, 1, 0))), 1.0f, 1e-4f);
}

TEST(Raycast, BadMeshDataIsLeftOutNotFatal) {
    PhysicsScene s;
    eng::Object& g = s.object("Ground");
    auto& mesh = g.add<eng::MeshCollider>();
    EXPECT_THROW(mesh.setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}), std::invalid_argument);
    // Designer data with a bad index: the good triangle stays, the bad one is dropped.
    mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}};
    mesh.triangles = {0, 2, 1, 0, 1, 7};
    mesh.meshChanged();
    EXPECT_NE(mesh.validate().find("triangles/5"), std::string::npos);
    s.step();
    EXPECT_TRUE(s.world->raycast({0.5f, 1, -0.5f}, {0, -1, 0}));
}

// Boxes, spheres and bodies made of them are hit by an exact test rather than Bullet's
// sweep. Exact answers first (hand-worked), then the same colliders as Bullet's own ray
// test finds, for rotated, scaled and offset shapes from every side (Bullet's sweep stops
// up to ~2 cm short at a slant, so distances agree loosely).
TEST(Raycast, ExactShapesHitTheSurface) {
    PhysicsScene s;
    s.box("Turned", {0, 0, 0}, {2, 2, 2}).object().setRotation(eng::eulerDegrees({0, 30, 0}));
    s.box("Scaled", {8, 1, 0}).object().setLocalScale({3, 0.5f, 2});
    s.sphere("Ball", {0, 1, 8}, 1.5f);
    eng::Object& walker = s.object("Walker", {8, 0, 8});
    s.body(walker, true, false);
    walker.add<eng::SphereCollider>().center = {0, 0.4f, 0};  // off the origin: a compound
    s.world->syncTransforms();
    struct Case {
        const char* name;
        eng::Vec3 from, to;
        float distance;
        eng::Vec3 normal;
    };
    const float c30 = std::cos(glm::radians(30.0f)), s30 = std::sin(glm::radians(30.0f));
    const Case cases[] = {
        {"turned box, flat on", {10, 0, 0}, {0, 0, 0}, 10 - 1 / c30, {c30, 0, -s30}},
        {"scaled box, slanting onto its top", {11, 5, 12}, {8, 1, 0}, 12.1875f, {0, 1, 0}},
        {"sphere, through its centre", {0, 1, 18}, {0, 1, 8}, 8.5f, {0, 0, 1}},
        {"sphere, off centre", {0.9f, 9, 8}, {0.9f, 1, 8}, 8 - 1.2f, {0.6f, 0.8f, 0}},
        {"body's offset sphere", {8, 5, 8}, {8, 0, 8}, 5 - 0.9f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = s.world->raycast(c.from, c.to - c.from);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit->point - c.from), c.distance, 1e-4f);
        EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1.0f, 1e-5f);
    }
}

TEST(Raycast, ExactShapesFindWhatBulletFinds) {
    PhysicsScene s;
    s.box("Tilted", {0, 0, 0}, {2, 1, 3}).object().setRotation(eng::eulerDegrees({20, 35, -10}));
    s.box("Scaled", {8, 1, 0}).object().setLocalScale({3, 0.5f, 2});
    s.sphere("Ball", {0, 1, 8}, 1.5f);
    // A body whose sphere sits off its origin and a box beside it: one compound shape.
    eng::Object& walker = s.object("Walker", {8, 0, 8});
    walker.setRotation(eng::eulerDegrees({0, 60, 0}));
    s.body(walker, true, false);
    walker.add<eng::SphereCollider>().center = {0, 0.4f, 0};
    auto& side = walker.add<eng::BoxCollider>();
    side.center = {1.2f, 0.3f, 0};
    side.size = {0.6f, 0.6f, 0.6f};
    s.world->syncTransforms();

    const eng::Vec3 targets[] = {{0, 0, 0}, {0.7f, 0.3f, -1},   {8, 1, 0},    {9.2f, 1.1f, 0.5f},
                                 {0, 1, 8}, {0.6f, 1.9f, 8.3f}, {8, 0.4f, 8}, {8.6f, 0.3f, 9}};
    const eng::Vec3 froms[] = {{0, 12, 0}, {12, 0.5f, 0}, {-11, 3, 2}, {1, -9, -1}, {3, 4, 12}};
    int hits = 0;
    for (eng::Vec3 target : targets)
        for (eng::Vec3 offset : froms) {
            const eng::Vec3 from = target + offset;
            SCOPED_TRACE(testing::Message()
                         << "from " << from.x << "," << from.y << "," << from.z << " at "
                         << target.x << "," << target.y << "," << target.z);
            const eng::Vec3 dir = glm::normalize(target - from);
            const eng::Vec3 end = from + dir * 30.0f;
            const btVector3 a(from.x, from.y, from.z), b(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback raw(a, b);
            s.world->bullet().rayTest(a, b, raw);
            auto hit = s.world->raycast(from, dir, 30.0f);
            ASSERT_EQ(hit.has_value(), raw.hasHit());
            if (!hit) continue;
            ++hits;
            EXPECT_NEAR(hit->distance, raw.m_closestHitFraction * 30.0f, 0.025f);
            EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-5f);
            EXPECT_LT(glm::dot(hit->normal, dir), 0.0f);  // facing the ray
        }
    EXPECT_GE(hits, 30);  // most rays aim at a shape; a few graze past
}

// Among many shapes, resting and moving, the closest hit is the nearest of all the hits
// the ray has (the search for the closest one leaves out boxes beyond its best so far).
TEST(Raycast, ClosestHitIsTheNearestOfAllHits) {
    PhysicsScene s;
    uint32_t seed = 12345;
    auto rnd = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    std::vector<eng::Object*> movers;
    for (int i = 0; i < 150; ++i) {
        const eng::Vec3 at(rnd(-15, 15), rnd(-2, 4), rnd(-15, 15));
        const std::string name = "S" + std::to_string(i);
        eng::Object& o = i % 3 == 0
                             ? s.sphere(name, at, rnd(0.2f, 1.2f)).object()
                             : s.box(name, at, {rnd(0.2f, 3), rnd(0.2f, 2), rnd(0.2f, 3)}).object();
        o.setRotation(eng::eulerDegrees({rnd(-40, 40), rnd(0, 360), 0}));
        if (i % 5 == 0) {
            s.body(o, true, false);
            movers.push_back(&o);
        }
    }
    s.step();
    int hits = 0;
    std::vector<eng::RayHit> all;
    for (int frame = 0; frame < 6; ++frame) {
        for (eng::Object* o : movers)  // the broadphase boxes of moving shapes run ahead
            o->setPosition(o->position() + eng::Vec3(rnd(-0.3f, 0.3f), 0, rnd(-0.3f, 0.3f)));
        s.step();
        for (int r = 0; r < 100; ++r) {
            const eng::Vec3 from(rnd(-18, 18), rnd(-4, 8), rnd(-18, 18));
            const eng::Vec3 dir(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1));
            const float reach = rnd(1, 40);
            auto hit = s.world->raycast(from, dir, reach);
            s.world->raycastAll(from, dir, all, reach);
            ASSERT_EQ(hit.has_value(), !all.empty()) << "ray " << r << " of frame " << frame;
            if (!hit) continue;
            ++hits;
            EXPECT_EQ(hit->distance, all[0].distance) << "ray " << r << " of frame " << frame;
            if (all.size() < 2 || all[1].distance != all[0].distance) {
                EXPECT_EQ(hit->collider, all[0].collider);
            }
        }
    }
    EXPECT_GE(hits, 100);
}

// Rays cast side by side reuse what they gathered of the broadphase; a shape added,
// removed, switched off or moved in between is seen by the next ray all the same.
TEST(Raycast, RaysSideBySideSeeWhatChangedBetweenThem) {
    PhysicsScene s;
    s.box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    s.step();
    auto below = [&](float x) {
        auto hit = s.world->raycast({x, 1.5f, 0}, {0, -1, 0}, 3.0f);
        return hit ? hit->collider->object().name : std::string("-");
    };
    EXPECT_EQ(below(0), "Ground");
    auto& crate = s.box("Crate", {0.5f, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(below(0.5f), "Crate");  // added since the last ray, same frame
    EXPECT_EQ(below(0), "Ground");
    crate.setEnabled(false);
    EXPECT_EQ(below(0.5f), "Ground");
    crate.setEnabled(true);
    EXPECT_EQ(below(0.5f), "Crate");
    // A move by code reaches the physics world with the next step.
    crate.object().setPosition({-0.5f, 0.25f, 0});
    s.step();
    EXPECT_EQ(below(0.5f), "Ground");
    EXPECT_EQ(below(-0.5f), "Crate");
    // A kinematic body walking under the rays, step by step.
    auto& walker = s.sphere("Walker", {-3, 0.3f, 0}, 0.3f);
    s.body(walker.object(), true, false);
    auto& runner = s.sphere("Runner", {-9, 0.3f, 8}, 0.3f);
    s.body(runner.object(), true, false);
    for (int i = 0; i < 30; ++i) {
        walker.object().setPosition({-3.0f + 0.2f * float(i), 0.3f, 0});
        s.step();
        const float x = walker.object().position().x;
        EXPECT_EQ(below(x), "Walker") << "step " << i;
        EXPECT_EQ(below(x + 0.45f), x + 0.45f > -0.75f && x + 0.45f < -0.25f ? "Crate" : "Ground")
            << "step " << i;
    }
    // A body far from every ray so far, put under them by code: seen after the step.
    walker.object().setPosition({8, 0.3f, 0});
    runner.object().setPosition({2, 0.3f, 0});
    EXPECT_EQ(below(2), "Ground");
    s.step();
    EXPECT_EQ(below(2), "Runner");
    crate.object().destroy();
    s.step();
    EXPECT_EQ(below(-0.5f), "Ground");
}

// A static collider two levels down follows whatever moves above it, after standing
// still for a while: its parents' moves, turns and scale reach the physics world.
TEST(Raycast, ACollidersPlaceFollowsItsParents) {
    struct Case {
        const char* name;
        void (*edit)(eng::Object& grand, eng::Object& parent, eng::Object& own);
        float x;    // where the box's top now is, along x...
        float top;  // ...and how high
    };
    const Case kCases[] = {
        {"nothing", [](eng::Object&, eng::Object&, eng::Object&) {}, 2, 1},
        {"grandparent moved",
         [](eng::Object& g, eng::Object&, eng::Object&) {
             g.setPosition({3, 0, 0});
         },
         5, 1},
        {"parent raised",
         [](eng::Object&, eng::Object& p, eng::Object&) {
             p.setLocalPosition({0, 1, 0});
         },
         2, 2},
        {"parent turned",
         [](eng::Object&, eng::Object& p, eng::Object&) {
             p.setLocalRotation(eng::Quat(glm::radians(eng::Vec3(0, 180, 0))));
         },
         -2, 1},
        {"grandparent scaled",
         [](eng::Object& g, eng::Object&, eng::Object&) {
             g.setLocalScale({2, 2, 2});
         },
         4, 2},
        {"own place",
         [](eng::Object&, eng::Object&, eng::Object& o) {
             o.setLocalPosition({-1, 0.5f, 0});
         },
         -1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        eng::Object& grand = s.object("Grand");
        eng::Object& parent = s.object("Parent");
        parent.setParent(&grand, false);
        auto& box = s.box("Box", {0, 0, 0}, {1, 1, 1});
        box.object().setParent(&parent, false);
        box.object().setLocalPosition({2, 0.5f, 0});
        s.step(5);
        c.edit(grand, parent, box.object());
        s.step();
        auto hit = s.world->raycast({c.x, 10, 0}, {0, -1, 0}, 20.0f);
        EXPECT_TRUE(hit);
        if (hit) {
            EXPECT_NEAR(hit->point.y, c.top, 1e-4f);
        }
        // Beside it, nothing.
        EXPECT_FALSE(s.world->raycast({c.x + 3.5f, 10, 0}, {0, -1, 0}, 20.0f));
    }
}

// A caller that keeps its buffer: a steady stream of ray casts allocates nothing.
TEST(Raycast, RaycastAllIntoAKeptBufferAllocatesNothing) {
    PhysicsScene s;
    for (int i = 0; i < 6; ++i) s.box("Box" + std::to_string(i), {0, 0, 3.0f + 2.0f * i});
    std::vector<eng::RayHit> hits;
    ASSERT_EQ(s.world->raycastAll({0, 0, 0}, {0, 0, 1}, hits), 6u);
    const uint64_t before = eng::allocationCount();
    size_t n = 0;
    for (int i = 0; i < 100; ++i) n += s.world->raycastAll({0, 0, 0}, {0, 0, 1}, hits);
    n += s.world->raycast({0, 0, 0}, {0, 0, 1}).has_value();
    EXPECT_EQ(eng::allocationCount() - before, 0u);
    EXPECT_EQ(n, 601u);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

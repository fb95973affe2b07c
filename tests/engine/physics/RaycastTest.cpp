// Ray casts: closest hit with point, normal and collider; layers; triggers.
#include "PhysicsFixture.h"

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

    auto all = s.world->raycastAll({0, 0, 0}, {0, 0, 1});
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(s.world->raycast({0, 0, 0}, c.dir, c.maxDistance));
        EXPECT_TRUE(s.world->raycastAll({0, 0, 0}, c.dir, c.maxDistance).empty());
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
    EXPECT_EQ(s.world->raycastAll({0, 0, 0}, {0, 0, 1}).size(), 1u);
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

// Physics components as scene files and templates see them.
#include "PhysicsFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Gizmos.h"

using phystest::PhysicsScene;

// Checks that a registry finds the physics components by name with their fields, that a dormant
// template instantiates into a working physical copy, and that colliders draw gizmos and report
// world bounds. The first test needs only a registry. The other two build their own PhysicsScene
// and step it before reading results, so no state passes between tests.
TEST(PhysicsTypes, RegisteredWithTheirDesignerFields) {
    eng::ComponentRegistry r;
    eng::registerPhysicsTypes(r);
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "center", "vertices", "triangles"}},
        {"Rigidbody",
         {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotationX",
          "freezeRotationY", "freezeRotationZ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const eng::TypeInfo* t = r.find(c.type);
        // Stops the test at a missing type, since the field lookups below would go through a null
        // pointer.
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->create);
        for (const char* f : c.fields) EXPECT_NE(t->field(f), nullptr) << f;
    }
    EXPECT_TRUE(r.find("BoxCollider")->isA(eng::Collider::staticType()));
}

TEST(PhysicsTypes, TemplateCopiesArePhysicalWithTheTemplatesValues) {
    PhysicsScene s;
    eng::Object& t = s.scene->createDormant("Prey");
    auto& box =
        static_cast<eng::BoxCollider&>(t.addComponent(std::make_unique<eng::BoxCollider>(), false));
    box.size = {2, 2, 2};
    auto& rb =
        static_cast<eng::Rigidbody&>(t.addComponent(std::make_unique<eng::Rigidbody>(), false));
    rb.isKinematic = true;
    s.step();
    EXPECT_EQ(s.world->objectCount(), 0u);  // templates are not in the world
    eng::Object& copy = s.scene->instantiate(t, {0, 0, 0}, eng::Quat(1, 0, 0, 0));
    // A box of size 2 centred on y = 0 has its top at y = 1, so a downward hit there shows that
    // the copy kept the template's size.
    auto hit = s.world->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, copy.get<eng::BoxCollider>());
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
    EXPECT_TRUE(copy.get<eng::Rigidbody>()->isKinematic);
    s.step(10);
    EXPECT_EQ(copy.position(), eng::Vec3(0.0f));  // kinematic: no fall
}

TEST(PhysicsTypes, CollidersDrawTheirShapes) {
    PhysicsScene s;
    s.box("Box", {0, 0, 0});
    s.sphere("Ball", {3, 0, 0});
    s.object("Cap", {6, 0, 0}).add<eng::CapsuleCollider>();
    s.step();
    eng::Gizmos g;
    s.scene->drawGizmos(g);
    EXPECT_GT(g.lines().size(), 12u + 48u);
    eng::Vec3 lo, hi;
    // The capsule keeps its default shape: centred at x = 6, a bound of 6.5 means radius 0.5, and
    // a lowest y of -1 means height 2 along Y.
    s.scene->find("Cap")->get<eng::CapsuleCollider>()->worldBounds(lo, hi);
    EXPECT_NEAR(lo.y, -1.0f, 1e-5f);
    EXPECT_NEAR(hi.x, 6.5f, 1e-5f);
}

// The explosion impulse: linear fall-off to the radius, nothing beyond it.
#include "PhysicsFixture.h"

using phystest::PhysicsScene;

TEST(Explosion, NearBodiesArePushedHarderAndOutsideTheRadiusNotAtAll) {
    PhysicsScene s;
    s.world->setGravity({0, 0, 0});
    struct Case {
        float x;
        float speed;  // strength 10 * (1 - r / 10) on a mass of 1
    };
    const Case cases[] = {{2, 8}, {6, 4}, {12, 0}};
    std::vector<eng::Rigidbody*> bodies;
    for (const Case& c : cases) bodies.push_back(&s.body(s.sphere("B", {c.x, 0, 0}).object()));
    for (auto* rb : bodies) rb->addExplosionForce(10, {0, 0, 0}, 10, 0);
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(cases[i].x);
        eng::Vec3 v = bodies[i]->velocity();
        EXPECT_NEAR(glm::length(v), cases[i].speed, 1e-4f);
        if (cases[i].speed > 0) {
            EXPECT_NEAR(v.x / glm::length(v), 1.0f, 1e-5f);  // away from the centre
        }
    }
    s.step();
    EXPECT_EQ(bodies[2]->object().position().x, 12.0f);
}

TEST(Explosion, UpwardsModifierTiltsThePushAndMassDividesIt) {
    PhysicsScene s;
    s.world->setGravity({0, 0, 0});
    auto& rb = s.body(s.sphere("B", {4, 0, 0}).object());
    rb.mass = 2;
    rb.addExplosionForce(10, {0, 0, 0}, 10, 4);
    eng::Vec3 v = rb.velocity();
    // Direction from (0, -4, 0) to (4, 0, 0); strength 10 * 0.6 over mass 2.
    EXPECT_NEAR(glm::length(v), 3.0f, 1e-4f);
    EXPECT_NEAR(v.x, v.y, 1e-4f);
}

TEST(Explosion, KinematicWallPieceTurnedDynamicIsThrown) {
    PhysicsScene s;
    s.ground();
    auto& piece = s.box("Piece", {3, 0.5f, 0});
    auto& rb = s.body(piece.object(), true);
    rb.addExplosionForce(10, {0, 0, 0}, 10, 10);  // kinematic: not moved
    EXPECT_EQ(rb.velocity(), eng::Vec3(0.0f));
    rb.setKinematic(false);
    rb.addExplosionForce(10, {0, 0, 0}, 10, 10);
    EXPECT_GT(rb.velocity().y, 5.0f);
    EXPECT_GT(rb.velocity().x, 0.5f);
    s.step(10);
    EXPECT_GT(piece.object().position().y, 1.0f);
}

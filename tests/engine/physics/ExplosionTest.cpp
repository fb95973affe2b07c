// The explosion impulse: linear fall-off to the radius, nothing beyond it.
#include "PhysicsFixture.h"
#include "engine/core/TypeInfo.h"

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

// A wall piece held kinematic, switched dynamic and pushed from one component step,
// the way the exit trigger breaks its wall: the push is not lost to the switch.
struct WallBreaker : eng::Component {
    WS_COMPONENT(WallBreaker)
public:
    std::vector<eng::Ref<eng::Rigidbody>> rbs;
    bool go = false;
    void onPhysicsStep() override {
        if (!go) return;
        go = false;
        for (auto& rb : rbs) {
            rb->setKinematic(false);
            rb->addExplosionForce(10, object().position(), 10, 10);
        }
    }
};
void WallBreaker::describe(eng::TypeBuilder<WallBreaker>&) {}
WS_COMPONENT_IMPL(WallBreaker)

TEST(Explosion, PiecesSwitchedDynamicInAStepFlyApartInThatStep) {
    PhysicsScene s;
    s.ground();
    auto& breaker = s.object("Trigger", {0, 0.5f, 0}).add<WallBreaker>();
    std::vector<eng::Object*> pieces;
    for (int i = 0; i < 4; ++i) {
        auto& b = s.box("Piece" + std::to_string(i), {-1.5f + float(i), 0.5f, 1.0f});
        s.body(b.object(), true);
        breaker.rbs.emplace_back(b.object().get<eng::Rigidbody>());
        pieces.push_back(&b.object());
    }
    s.step(5);
    for (auto* p : pieces) EXPECT_NEAR(p->position().y, 0.5f, 1e-5f);  // held in place
    breaker.go = true;
    s.step();
    for (auto* p : pieces) {
        auto* rb = p->get<eng::Rigidbody>();
        EXPECT_FALSE(rb->isKinematic);
        EXPECT_GT(rb->velocity().y, 1.0f) << p->name;
        EXPECT_GT(p->position().y, 0.5f) << p->name;   // moved in the same step
        EXPECT_GT(rb->velocity().z, 0.0f) << p->name;  // away from the centre
    }
}

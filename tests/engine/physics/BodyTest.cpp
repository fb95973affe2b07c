// Bodies: gravity and resting contact, velocity set every step, rotation locks,
// kinematic bodies following their transform, switching at run time, layers.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "PhysicsFixture.h"
#include "engine/core/TypeInfo.h"

using phystest::kStep;
using phystest::PhysicsScene;

namespace {

// Sets the velocity every physics step, as a walker does.
struct Walker : eng::Component {
    WS_COMPONENT(Walker)
public:
    eng::Vec3 velocity{0.0f};
    float turnPerStep = 0;  // degrees about y
    eng::Quat lastSet{1, 0, 0, 0};
    void onPhysicsStep() override {
        auto* rb = object().get<eng::Rigidbody>();
        rb->setVelocity({velocity.x, rb->velocity().y, velocity.z});
        if (turnPerStep != 0) {
            lastSet =
                object().rotation() * glm::angleAxis(glm::radians(turnPerStep), eng::Vec3(0, 1, 0));
            object().setRotation(lastSet);
            lastSet = object().rotation();
        }
    }
};
void Walker::describe(eng::TypeBuilder<Walker>&) {}
WS_COMPONENT_IMPL(Walker)

}  // namespace

TEST(Bodies, FallUnderGravityThenRestOnAStaticBox) {
    PhysicsScene s;
    s.ground();
    auto& ball = s.sphere("Ball", {0, 10, 0});
    auto& rb = s.body(ball.object());
    s.step(25);  // 0.5 s of free fall
    // Bullet integrates velocity first: after n steps y = y0 - g dt^2 n (n + 1) / 2.
    const float expected = 10.0f - 9.81f * kStep * kStep * 25 * 26 / 2;
    EXPECT_NEAR(ball.object().position().y, expected, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 1e-3f);
    s.step(200);
    EXPECT_NEAR(ball.object().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
}

TEST(Bodies, GravityIsAWorldSettingAndCanBeOffPerBody) {
    PhysicsScene s;
    s.world->setGravity({0, -2, 0});
    auto& a = s.sphere("A", {0, 10, 0});
    auto& ra = s.body(a.object());
    auto& b = s.sphere("B", {5, 10, 0});
    auto& rb = s.body(b.object(), false, false);
    s.step(50);
    EXPECT_NEAR(ra.velocity().y, -2.0f, 1e-3f);
    EXPECT_EQ(rb.velocity(), eng::Vec3(0.0f));
    EXPECT_FLOAT_EQ(b.object().position().y, 10.0f);
    rb.useGravity = true;  // a field edit takes effect on the next step
    s.step(50);
    EXPECT_NEAR(rb.velocity().y, -2.0f, 1e-3f);
}

TEST(Bodies, VelocitySetEveryStepMovesAtThatSpeedWithRotationLocked) {
    PhysicsScene s;
    s.ground();
    eng::Object& spider = s.object("Spider", {0, 0.5f, 0});
    auto& cap = spider.add<eng::CapsuleCollider>();
    cap.radius = 0.3f;
    cap.height = 1.0f;
    auto& rb = s.body(spider);
    rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = true;
    auto& w = spider.add<Walker>();
    s.step(20);  // settle on the ground
    const eng::Vec3 start = spider.position();
    w.velocity = {2, 0, 1};
    s.step(50);  // 1 s
    const eng::Vec3 d = spider.position() - start;
    EXPECT_NEAR(d.x, 2.0f, 0.05f);
    EXPECT_NEAR(d.z, 1.0f, 0.05f);
    EXPECT_NEAR(spider.position().y, 0.5f, 0.03f);
    // Friction tries to tip the capsule over; the locks hold it upright.
    EXPECT_NEAR(glm::dot(spider.up(), eng::Vec3(0, 1, 0)), 1.0f, 1e-5f);
}

TEST(Bodies, FullyLockedBodyKeepsTheRotationCodeGivesIt) {
    PhysicsScene s;
    s.ground();
    eng::Object& spider = s.object("Spider", {0, 0.5f, 0});
    spider.add<eng::SphereCollider>();
    auto& rb = s.body(spider);
    rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = true;
    auto& w = spider.add<Walker>();
    w.velocity = {1, 0, 0};
    w.turnPerStep = 3;
    for (int i = 0; i < 40; ++i) {
        s.step();
        EXPECT_EQ(spider.rotation(), w.lastSet) << "step " << i;
    }
    EXPECT_EQ(rb.angularVelocity(), eng::Vec3(0.0f));
}

TEST(Bodies, SingleAxisLockHoldsThatAxisOnly) {
    PhysicsScene s;
    s.world->setGravity({0, 0, 0});
    auto& a = s.box("A", {0, 0, 0});
    auto& ra = s.body(a.object());
    ra.freezeRotationY = true;
    auto& b = s.box("B", {5, 0, 0});
    auto& rb = s.body(b.object());
    ra.setAngularVelocity({2, 3, 0});
    rb.setAngularVelocity({2, 3, 0});
    s.step(10);
    EXPECT_NEAR(ra.angularVelocity().y, 0.0f, 1e-6f);
    EXPECT_GT(ra.angularVelocity().x, 1.5f);
    EXPECT_GT(rb.angularVelocity().y, 2.5f);
}

TEST(Bodies, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    PhysicsScene s;
    s.world->setGravity({0, 0, 0});
    auto& paddle = s.box("Paddle", {-3, 0, 0});
    auto& kin = s.body(paddle.object(), true);
    auto& ball = s.sphere("Ball", {0, 0, 0});
    s.body(ball.object());
    btRigidBody* bullet = s.world->bulletBody(kin);
    ASSERT_NE(bullet, nullptr);
    for (int i = 0; i < 40; ++i) {
        paddle.object().setPosition({-3 + 0.1f * float(i + 1), 0, 0});  // 5 units a second
        s.step();
        EXPECT_FLOAT_EQ(bullet->getWorldTransform().getOrigin().x(), paddle.object().position().x);
    }
    EXPECT_GT(ball.object().position().x, 0.8f);  // pushed along
    EXPECT_NEAR(kin.velocity().x, 5.0f, 1e-3f);
}

TEST(Bodies, CodeMovedDynamicBodyIsTeleportedAndKeepsItsVelocity) {
    PhysicsScene s;
    s.world->setGravity({0, 0, 0});
    auto& ball = s.sphere("Ball", {0, 0, 0});
    auto& rb = s.body(ball.object());
    rb.setVelocity({1, 0, 0});
    s.step();
    ball.object().setPosition({10, 0, 0});
    s.step();
    EXPECT_NEAR(ball.object().position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
}

TEST(Bodies, SwitchToKinematicReparentAndBack) {
    PhysicsScene s;
    s.ground();
    eng::Object& carrier = s.object("Carrier", {0, 2, 0});
    eng::Object& anchor = s.object("Anchor");
    anchor.setParent(&carrier, false);
    anchor.setLocalPosition({0, 1, 0});
    auto& cocoon = s.sphere("Cocoon", {3, 0.5f, 0}, 0.25f);
    auto& rb = s.body(cocoon.object());
    s.step(10);

    // Caught: kinematic, on layer 3, a child of the carrier's anchor.
    rb.setKinematic(true);
    EXPECT_EQ(rb.velocity(), eng::Vec3(0.0f));
    cocoon.object().layer = phystest::kLayerCocoons;
    cocoon.object().setParent(&anchor, true);
    cocoon.object().setLocalPosition({0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        carrier.setPosition(carrier.position() + eng::Vec3(0.1f, 0, 0));
        s.step();
    }
    EXPECT_NEAR(glm::distance(cocoon.object().position(), carrier.position() + eng::Vec3(0, 1, 0)),
                0.0f, 1e-5f);
    btRigidBody* b = s.world->bulletBody(rb);
    EXPECT_NEAR(glm::distance(eng::Vec3(b->getWorldTransform().getOrigin().x(),
                                        b->getWorldTransform().getOrigin().y(),
                                        b->getWorldTransform().getOrigin().z()),
                              cocoon.object().position()),
                0.0f, 1e-5f);
    auto hit = s.world->raycast({2, 10, 0}, {0, -1, 0}, 20, eng::kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &cocoon);  // the world knows where it is

    // Dropped: dynamic again, it falls off the anchor under gravity.
    cocoon.object().setParent(nullptr, true);
    rb.setKinematic(false);
    cocoon.object().layer = eng::kLayerDefault;
    s.step(100);
    EXPECT_NEAR(cocoon.object().position().y, 0.25f, 0.02f);
}

TEST(Bodies, CarriedCocoonsPushNeitherTheSpiderNorEachOther) {
    PhysicsScene s;
    s.world->setGravity({0, 0, 0});
    auto& spider = s.sphere("Spider", {0, 0, 0});
    auto& rs = s.body(spider.object());
    auto& c1 = s.sphere("C1", {-2, 0, 0});
    s.body(c1.object());
    auto& c2 = s.sphere("C2", {2, 0, 0});
    s.body(c2.object());
    c1.object().layer = c2.object().layer = phystest::kLayerCocoons;
    s.step();
    c1.object().setPosition({0.3f, 0, 0});  // overlapping the spider...
    c2.object().setPosition({0.5f, 0, 0});  // ...and each other
    s.step(10);
    EXPECT_EQ(rs.velocity(), eng::Vec3(0.0f));
    EXPECT_FLOAT_EQ(c1.object().position().x, 0.3f);
    EXPECT_FLOAT_EQ(c2.object().position().x, 0.5f);
    EXPECT_FALSE(s.world->layersCollide(3, 0));
    EXPECT_FALSE(s.world->layersCollide(3, 3));
    EXPECT_TRUE(s.world->layersCollide(3, 1));
    EXPECT_TRUE(s.world->layersCollide(0, 0));
}

TEST(Bodies, SeveralCollidersFormOneCompoundBody) {
    PhysicsScene s;
    s.ground();
    eng::Object& o = s.object("Dumbbell", {0, 3, 0});
    auto& left = o.add<eng::BoxCollider>();
    left.center = {-1, 0, 0};
    auto& right = o.add<eng::BoxCollider>();
    right.center = {1, 0, 0};
    s.body(o);
    s.step(150);
    EXPECT_NEAR(o.position().y, 0.5f, 0.03f);
    auto hitL = s.world->raycast({-1, 5, 0}, {0, -1, 0});
    auto hitR = s.world->raycast({1, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hitL && hitR);
    EXPECT_EQ(hitL->collider, &left);
    EXPECT_EQ(hitR->collider, &right);
    EXPECT_EQ(left.attachedRigidbody(), o.get<eng::Rigidbody>());
}

TEST(Bodies, RestsOnAMeshGround) {
    PhysicsScene s;
    eng::Object& g = s.object("Ground");
    auto& mesh = g.add<eng::MeshCollider>();
    mesh.setMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
    auto& ball = s.sphere("Ball", {1, 2, 1});
    s.body(ball.object());
    s.step(150);
    EXPECT_NEAR(ball.object().position().y, 0.5f, 0.03f);
}

TEST(Bodies, ScaleAndEditsOfDesignerFieldsTakeEffect) {
    PhysicsScene s;
    auto& box = s.box("Box", {0, 0, 0});
    box.object().setLocalScale({2, 2, 2});
    auto hit = s.world->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
    box.size = {1, 3, 1};
    s.step();
    hit = s.world->raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 3.0f, 1e-4f);
    box.center = {0, 1, 0};
    s.step();
    EXPECT_NEAR(s.world->raycast({0, 10, 0}, {0, -1, 0})->point.y, 5.0f, 1e-4f);
}

TEST(Bodies, ObjectsLeaveTheWorldWhenHiddenOrDestroyed) {
    PhysicsScene s;
    auto& a = s.box("A", {0, 0, 0});
    auto& b = s.sphere("B", {3, 0, 0});
    s.body(b.object());
    s.step();
    EXPECT_EQ(s.world->objectCount(), 2u);
    EXPECT_EQ(s.world->bulletObjectCount(), 2u);
    a.object().setActive(false);
    EXPECT_FALSE(s.world->raycast({0, 10, 0}, {0, -1, 0}));
    a.object().setActive(true);
    EXPECT_TRUE(s.world->raycast({0, 10, 0}, {0, -1, 0}));
    b.object().destroy();
    s.step(2);
    EXPECT_EQ(s.world->objectCount(), 1u);
    EXPECT_EQ(s.world->bulletObjectCount(), 1u);
}

// A body standing on the ground stays on it and falls asleep, whether its collider
// sits at its centre or off it (a part of a compound, which Bullet used to drop from
// the ground whenever it rose a hair: a 4 mm fall every second or so), and whether or
// not a controller writes its resting speed back every step (as the spider's walk does).
TEST(Bodies, BodyAtRestStaysOnTheGroundAndFallsAsleep) {
    struct Case {
        const char* name;
        eng::Vec3 center;
        bool writeBack;
    };
    for (const Case& k : {Case{"off centre", {0, 0.4f, 0}, false},
                          Case{"off centre, written back", {0, 0.4f, 0}, true},
                          Case{"centred, written back", {0, 0, 0}, true}}) {
        SCOPED_TRACE(k.name);
        PhysicsScene s;
        s.ground();
        const float rest = 0.4f - k.center.y;  // the origin's height when the ball sits on y = 0
        auto& ball = s.sphere("Ball", {0, rest, 0}, 0.4f);
        ball.center = k.center;
        auto& rb = s.body(ball.object());
        rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = true;
        float lowest = rest, highest = rest;
        bool slept = false;
        for (int i = 0; i < 400; ++i) {
            if (k.writeBack) rb.setVelocity({0, rb.velocity().y, 0});
            s.step();
            if (i < 25) continue;  // settling onto the ground
            lowest = std::min(lowest, ball.object().position().y);
            highest = std::max(highest, ball.object().position().y);
            slept = slept || rb.isSleeping();
        }
        EXPECT_GT(lowest, rest - 1e-4f);
        EXPECT_LT(highest, rest + 1e-4f);
        EXPECT_TRUE(slept);
        EXPECT_TRUE(rb.isSleeping());
        // A real speed wakes it and it goes; a speed below the sleep threshold does not.
        rb.setVelocity({0.01f, 0, 0});
        s.step();
        EXPECT_TRUE(rb.isSleeping());
        rb.setVelocity({2, 0, 0});
        s.step(5);
        EXPECT_FALSE(rb.isSleeping());
        EXPECT_GT(ball.object().position().x, 0.1f);
    }
}

TEST(Bodies, SleepingBodyWakesWhenItsSupportGoes) {
    PhysicsScene s;
    auto& table = s.box("Table", {0, -0.5f, 0}, {4, 1, 4});
    auto& ball = s.sphere("Ball", {0, 0.5f, 0});
    auto& rb = s.body(ball.object());
    s.step(300);
    ASSERT_TRUE(rb.isSleeping());
    table.object().setActive(false);
    s.step(25);
    EXPECT_FALSE(rb.isSleeping());
    EXPECT_LT(ball.object().position().y, -0.5f);
}

// A kinematic body that stays put sleeps in Bullet (no velocity or bounds to work out
// each step) and behaves as if it never did: it keeps bodies on it awake, pushes when
// it moves again, and a trigger made around it while it rests sees it.
TEST(Bodies, KinematicBodyAtRestSleepsButActsAwake) {
    PhysicsScene s;
    auto& platform = s.box("Platform", {0, -0.5f, 0}, {4, 1, 4});
    auto& kin = s.body(platform.object(), true);
    auto& ball = s.sphere("Ball", {0, 0.5f, 0});
    auto& rb = s.body(ball.object());
    s.step(300);
    btRigidBody* bullet = s.world->bulletBody(kin);
    ASSERT_NE(bullet, nullptr);
    EXPECT_FALSE(rb.isSleeping());  // an awake kinematic body keeps what it touches awake
    EXPECT_NEAR(ball.object().position().y, 0.5f, 0.05f);

    auto& paddle = s.box("Paddle", {-3, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    auto& pk = s.body(paddle.object(), true);
    s.step(10);
    btRigidBody* pb = s.world->bulletBody(pk);
    EXPECT_FALSE(pb->isActive());
    for (int i = 0; i < 40; ++i) {
        paddle.object().setPosition({-3 + 0.1f * float(i + 1), 0.5f, 0});  // 5 units a second
        s.step();
        EXPECT_TRUE(pb->isActive());
    }
    EXPECT_GT(ball.object().position().x, 0.8f);  // pushed along
    EXPECT_NEAR(pk.velocity().x, 5.0f, 1e-3f);
    s.step(5);
    EXPECT_FALSE(pb->isActive());
    EXPECT_NEAR(pk.velocity().x, 0.0f, 1e-3f);

    // A static trigger made now, around the resting paddle: both asleep, still an enter.
    auto& zone = s.box("Zone", paddle.object().position(), {2, 2, 2});
    zone.isTrigger = true;
    s.logger(zone.object());
    s.step(2);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "Zone:enter:Paddle"), 1);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "Zone:stay:Paddle"), 1);
}

// Trigger notifications: enter once, stay every step, leave on every way out.
#include <algorithm>

#include "PhysicsFixture.h"
#include "engine/core/TypeInfo.h"

using phystest::PhysicsScene;
using phystest::TriggerLog;

namespace {

enum class Body { None, Kinematic, Dynamic };
enum class End {
    Exit,
    DestroyOther,
    HideOther,
    DisableOther,
    DestroyTrigger,
    HideTrigger,
    DisableTrigger
};

struct TriggerCase {
    const char* name;
    Body triggerBody;  // body on the trigger's own object
    Body otherBody;
    End end;
    bool events;  // false: the pair never reports anything
};

const TriggerCase kCases[] = {
    {"kinematic other leaves", Body::None, Body::Kinematic, End::Exit, true},
    {"dynamic other leaves", Body::None, Body::Dynamic, End::Exit, true},
    {"other destroyed", Body::None, Body::Kinematic, End::DestroyOther, true},
    {"other hidden", Body::None, Body::Dynamic, End::HideOther, true},
    {"other collider disabled", Body::None, Body::Kinematic, End::DisableOther, true},
    {"trigger destroyed", Body::None, Body::Dynamic, End::DestroyTrigger, true},
    {"trigger hidden", Body::None, Body::Kinematic, End::HideTrigger, true},
    {"trigger collider disabled", Body::None, Body::Dynamic, End::DisableTrigger, true},
    {"kinematic trigger, static other", Body::Kinematic, Body::None, End::Exit, true},
    {"dynamic trigger, static other", Body::Dynamic, Body::None, End::Exit, true},
    {"dynamic trigger, dynamic other", Body::Dynamic, Body::Dynamic, End::Exit, true},
    {"static trigger, static other", Body::None, Body::None, End::Exit, false},
};

int count(const std::vector<std::string>& log, const std::string& entry) {
    return int(std::count(log.begin(), log.end(), entry));
}

void addBody(PhysicsScene& s, eng::Object& o, Body b) {
    if (b != Body::None) s.body(o, b == Body::Kinematic, false);
}

}  // namespace

TEST(Triggers, EnterStayLeaveTable) {
    for (const TriggerCase& c : kCases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        auto& trig = s.box("Trigger", {0, 0, 0}, {2, 2, 2});
        trig.isTrigger = true;
        addBody(s, trig.object(), c.triggerBody);
        s.logger(trig.object());
        auto& other = s.sphere("Other", {-5, 0, 0});
        addBody(s, other.object(), c.otherBody);
        s.logger(other.object());

        s.step();
        EXPECT_TRUE(s.log.empty());

        other.object().setPosition({0.5f, 0, 0});
        s.step();
        const int ev = c.events ? 1 : 0;
        EXPECT_EQ(count(s.log, "Trigger:enter:Other"), ev);
        EXPECT_EQ(count(s.log, "Other:enter:Trigger"), ev);
        s.step(3);
        EXPECT_EQ(count(s.log, "Trigger:stay:Other"), 3 * ev);
        EXPECT_EQ(count(s.log, "Other:stay:Trigger"), 3 * ev);
        EXPECT_EQ(count(s.log, "Trigger:leave:Other"), 0);

        bool otherGone = false, trigGone = false;
        switch (c.end) {
            case End::Exit:
                other.object().setPosition({5, 0, 0});
                break;
            case End::DestroyOther:
                other.object().destroy();
                otherGone = true;
                break;
            case End::HideOther:
                other.object().setActive(false);
                break;
            case End::DisableOther:
                other.setEnabled(false);
                break;
            case End::DestroyTrigger:
                trig.object().destroy();
                trigGone = true;
                break;
            case End::HideTrigger:
                trig.object().setActive(false);
                break;
            case End::DisableTrigger:
                trig.setEnabled(false);
                break;
        }
        if (c.end == End::HideOther || c.end == End::DisableOther || c.end == End::HideTrigger ||
            c.end == End::DisableTrigger) {
            // Leaving the world ends its overlaps inside the call.
            EXPECT_EQ(count(s.log, "Trigger:leave:Other"), ev);
        }
        s.step(3);
        // Every enter is matched by one leave; a destroyed side hears nothing more.
        EXPECT_EQ(count(s.log, "Trigger:leave:Other"), trigGone ? 0 : ev);
        EXPECT_EQ(count(s.log, "Other:leave:Trigger"), otherGone ? 0 : ev);
        EXPECT_EQ(count(s.log, "Trigger:enter:Other"), ev);
        EXPECT_EQ(count(s.log, "Trigger:stay:Other"), 3 * ev);
        EXPECT_EQ(s.world->triggerPairCount(), 0u);
    }
}

TEST(Triggers, BoundingBoxOverlapAloneIsNoEnter) {
    PhysicsScene s;
    auto& trig = s.sphere("Trigger", {0, 0, 0}, 1.0f);
    trig.isTrigger = true;
    s.logger(trig.object());
    auto& other =
        s.sphere("Other", {0.85f, 0.85f, 0}, 0.1f);  // inside the bounds, outside the ball
    s.body(other.object(), true);
    s.step(3);
    EXPECT_TRUE(s.log.empty());
    other.object().setPosition({0.6f, 0.6f, 0});  // now touching
    s.step();
    EXPECT_EQ(s.log, (std::vector<std::string>{"Trigger:enter:Other"}));
}

// Pairs where nothing moves (a trigger around kinematic parts at rest) keep the contacts
// of their last test; a move that stays inside the bounds is tested again at once.
TEST(Triggers, StillPairsStayAndAMoveWithinTheBoundsIsSeen) {
    PhysicsScene s;
    auto& trig = s.sphere("Trigger", {0, 0, 0}, 1.0f);
    trig.isTrigger = true;
    s.logger(trig.object());
    auto& brick = s.box("Brick", {0.3f, 0, 0}, {0.4f, 0.4f, 0.4f});
    s.body(brick.object(), true, false);
    auto& other = s.sphere("Other", {0.6f, 0.6f, 0}, 0.1f);  // touching
    s.body(other.object(), true, false);
    s.step(10);
    EXPECT_EQ(count(s.log, "Trigger:enter:Brick"), 1);
    EXPECT_EQ(count(s.log, "Trigger:stay:Brick"), 9);
    EXPECT_EQ(count(s.log, "Trigger:stay:Other"), 9);
    other.object().setPosition({0.85f, 0.85f, 0});  // inside the bounds, off the ball
    s.step();
    EXPECT_EQ(count(s.log, "Trigger:leave:Other"), 1);
    EXPECT_EQ(count(s.log, "Trigger:stay:Brick"), 10);
    other.object().setPosition({0.6f, 0.6f, 0});
    s.step();
    EXPECT_EQ(count(s.log, "Trigger:enter:Other"), 2);
    // The static trigger is moved by code: its bounds still hold the brick, the ball not.
    trig.object().setPosition({-0.6f, -1.0f, 0});
    s.step();
    EXPECT_EQ(count(s.log, "Trigger:leave:Brick"), 1);
}

// A ball and a box meet where the ball reaches the box's faces, edges or corners (the
// edges rounded by the box's small margin), whichever of the two is the trigger and
// whether the ball is a collider alone or a part of a body's compound shape.
TEST(Triggers, BallAgainstBoxTable) {
    struct Case {
        const char* name;
        eng::Vec3 centre;  // of the ball, radius 0.25, against a 2 m box at the origin
        bool touching;
    };
    const Case kBall[] = {
        {"centre deep inside", {0.2f, -0.3f, 0.1f}, true},
        {"centre just inside a face", {0.99f, 0, 0}, true},
        {"reaching a face by 5 mm", {1.245f, 0.5f, 0}, true},
        {"5 mm off a face", {1.255f, 0.5f, 0}, false},
        {"over an edge, touching", {1.15f, 1.15f, 0}, true},     // 0.21 m from the edge
        {"over an edge, apart", {1.2f, 1.2f, 0}, false},         // 0.28 m
        {"over a corner, touching", {1.1f, 1.1f, 1.1f}, true},   // 0.17 m from the corner
        {"over a corner, apart", {1.16f, 1.16f, 1.16f}, false},  // 0.28 m
    };
    enum class Who { BoxTrigger, BallTrigger, BoxTriggerBallInCompound };
    for (Who who : {Who::BoxTrigger, Who::BallTrigger, Who::BoxTriggerBallInCompound})
        for (float turn : {0.0f, 30.0f})
            for (const Case& c : kBall) {
                SCOPED_TRACE(std::string(c.name) + (turn != 0 ? ", box turned" : "") +
                             (who == Who::BallTrigger  ? ", ball is the trigger"
                              : who == Who::BoxTrigger ? ", box is the trigger"
                                                       : ", ball in a compound"));
                PhysicsScene s;
                auto& box = s.box("Box", {0, 0, 0}, {2, 2, 2});
                // The ball's centre is given in the box's frame.
                const eng::Quat q = eng::Quat(glm::radians(eng::Vec3(0, turn, 0)));
                box.object().setRotation(q);
                const eng::Vec3 at = q * c.centre;
                eng::Object* ballObject = nullptr;
                if (who == Who::BoxTriggerBallInCompound) {
                    // A body of two balls: the far one never reaches the box.
                    eng::Object& body = s.object("Ball", at);
                    s.body(body, true, false);
                    body.add<eng::SphereCollider>().radius = 0.25f;
                    auto& far = body.add<eng::SphereCollider>();
                    far.radius = 0.1f;
                    far.center = eng::Vec3(0, 3, 0);
                    ballObject = &body;
                } else {
                    auto& ball = s.sphere("Ball", at, 0.25f);
                    s.body(ball.object(), true, false);
                    ball.isTrigger = who == Who::BallTrigger;
                    ballObject = &ball.object();
                }
                box.isTrigger = who != Who::BallTrigger;
                s.logger(box.object());
                s.logger(*ballObject);
                s.step(2);
                const int n = c.touching ? 1 : 0;
                EXPECT_EQ(count(s.log, "Box:enter:Ball"), n);
                EXPECT_EQ(count(s.log, "Ball:enter:Box"), n);
                EXPECT_EQ(count(s.log, "Box:stay:Ball"), n);
            }
}

TEST(Triggers, DeliveredInColliderIdOrderToBothObjects) {
    PhysicsScene s;
    auto& trig = s.box("T", {0, 0, 0}, {4, 2, 2});
    trig.isTrigger = true;
    s.logger(trig.object());
    auto& a = s.sphere("A", {-1, 0, 0});
    s.body(a.object(), true);
    s.logger(a.object());
    auto& b = s.sphere("B", {1, 0, 0});
    s.body(b.object(), true);
    s.logger(b.object());
    s.step();
    EXPECT_EQ(s.log,
              (std::vector<std::string>{"T:enter:A", "A:enter:T", "T:enter:B", "B:enter:T"}));
}

TEST(Triggers, LayerMatrixAppliesToTriggers) {
    PhysicsScene s;
    auto& trig = s.box("Trigger", {0, 0, 0}, {2, 2, 2});
    trig.isTrigger = true;
    s.logger(trig.object());
    auto& other = s.sphere("Cocoon", {0, 0, 0});
    s.body(other.object(), true);
    other.object().layer = phystest::kLayerCocoons;  // the fixture's layer 3 ignores layer 0
    s.step(2);
    EXPECT_TRUE(s.log.empty());
    s.world->setLayerCollision(phystest::kLayerCocoons, eng::kLayerDefault, true);
    s.step();
    EXPECT_EQ(s.log, (std::vector<std::string>{"Trigger:enter:Cocoon"}));
}

// Destroys or hides objects from inside a notification.
struct Breaker : eng::Component {
    WS_COMPONENT(Breaker)
public:
    eng::Ref<eng::Object> destroyOnEnter;
    eng::Ref<eng::Object> hideOnEnter;
    void onTriggerEnter(eng::Collider&) override {
        if (auto* o = destroyOnEnter.get()) o->destroy();
        if (auto* o = hideOnEnter.get()) o->setActive(false);
        destroyOnEnter.reset();
        hideOnEnter.reset();
    }
};
void Breaker::describe(eng::TypeBuilder<Breaker>&) {}
WS_COMPONENT_IMPL(Breaker)

TEST(Triggers, CollidersRemovedByAnEarlierDeliveryAreSkipped) {
    PhysicsScene s;
    auto& trig = s.box("T", {0, 0, 0}, {6, 2, 2});
    trig.isTrigger = true;
    auto& breaker = trig.object().add<Breaker>();  // before the logger: acts first
    s.logger(trig.object());
    auto& a = s.sphere("A", {-2, 0, 0});
    s.body(a.object(), true);
    auto& b = s.sphere("B", {0, 0, 0});
    s.body(b.object(), true);
    s.logger(b.object());
    auto& c = s.sphere("C", {2, 0, 0});
    s.body(c.object(), true);
    s.logger(c.object());
    breaker.destroyOnEnter = b.object().ref();  // on A's enter
    breaker.hideOnEnter = c.object().ref();
    s.step(3);
    // A entered and stays; B was destroyed and C hidden before their turn: neither
    // entered, so neither leaves.
    EXPECT_EQ(count(s.log, "T:enter:A"), 1);
    EXPECT_EQ(count(s.log, "T:stay:A"), 2);
    for (const char* n : {"B", "C"}) {
        for (const char* e : {"enter", "stay", "leave"}) {
            EXPECT_EQ(count(s.log, std::string("T:") + e + ":" + n), 0) << e << " " << n;
            EXPECT_EQ(count(s.log, std::string(n) + ":" + e + ":T"), 0) << e << " " << n;
        }
    }
    c.object().setActive(true);
    s.step();
    EXPECT_EQ(count(s.log, "T:enter:C"), 1);
    EXPECT_EQ(count(s.log, "C:enter:T"), 1);
}

TEST(Triggers, TriggerOnAMovingBodyFollowsIt) {
    PhysicsScene s;
    s.ground();
    auto& probe = s.sphere("Probe", {0, 3, 0}, 0.25f);
    probe.isTrigger = true;
    s.body(probe.object(), true);  // a kinematic carrier moved by code
    s.logger(probe.object());
    auto& wall = s.box("Wall", {5, 3, 0}, {1, 4, 4});
    (void)wall;
    for (int i = 0; i < 30 && s.log.empty(); ++i) {
        probe.object().setPosition(probe.object().position() + eng::Vec3(0.2f, 0, 0));
        s.step();
    }
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_EQ(s.log[0], "Probe:enter:Wall");
    // The wall's near face is at x = 4.5; the probe's surface reaches it at x = 4.25.
    EXPECT_NEAR(probe.object().position().x, 4.4f, 0.21f);
}

TEST(Triggers, SolidAndTriggerCollidersOnOneBody) {
    PhysicsScene s;
    s.ground();
    eng::Object& o = s.object("Spider", {0, 2, 0});
    o.add<eng::SphereCollider>().radius = 0.5f;
    auto& reach = o.add<eng::SphereCollider>();
    reach.radius = 1.5f;
    reach.isTrigger = true;
    s.body(o);
    s.logger(o);
    s.box("Post", {1.4f, 0.5f, 0}, {0.2f, 1, 0.2f});
    s.step(100);
    // The solid ball rests on the ground; the trigger neither holds it up nor pushes
    // the post, but reports both.
    EXPECT_NEAR(o.position().y, 0.5f, 0.02f);
    EXPECT_EQ(count(s.log, "Spider:enter:Ground"), 1);
    EXPECT_EQ(count(s.log, "Spider:enter:Post"), 1);
    EXPECT_EQ(count(s.log, "Spider:leave:Post"), 0);
}

TEST(Triggers, StayGoesOnWhileTheBodyInsideSleeps) {
    PhysicsScene s;
    s.ground();
    auto& zone = s.box("Zone", {0, 1, 0}, {4, 2, 4});
    zone.isTrigger = true;
    auto& ball = s.sphere("Ball", {0, 0.5f, 0});
    auto& rb = s.body(ball.object());
    auto& log = s.logger(zone.object());
    s.step(300);  // 6 s: long enough to fall asleep
    EXPECT_TRUE(rb.isSleeping());
    EXPECT_EQ(log.enters, 1);
    EXPECT_EQ(log.stays, 299);
    EXPECT_EQ(log.leaves, 0);
}

TEST(Triggers, SeveralStepsInOneFrameEachDeliver) {
    PhysicsScene s;
    auto& zone = s.box("Zone", {0, 0, 0}, {2, 2, 2});
    zone.isTrigger = true;
    auto& log = s.logger(zone.object());
    s.body(s.sphere("Ball", {0, 0, 0}).object(), true);
    s.engine.frame(0.06f);  // three physics steps
    EXPECT_EQ(log.enters, 1);
    EXPECT_EQ(log.stays, 2);
}

TEST(Triggers, SwitchedOffReportsNothingAndSwitchedOnReportsWhatIsInsideAgain) {
    PhysicsScene s;
    auto& trig = s.box("Coin", {0, 0, 0}, {2, 2, 2});
    trig.isTrigger = true;
    s.logger(trig.object());
    auto& player = s.sphere("Player", {0.5f, 0, 0});
    s.body(player.object(), true);
    trig.setEnabled(false);  // off before anything touched it: nothing to end
    s.step(5);
    EXPECT_TRUE(s.log.empty());
    trig.setEnabled(true);
    s.step();
    EXPECT_EQ(s.log, (std::vector<std::string>{"Coin:enter:Player"}));
    s.log.clear();
    trig.setEnabled(false);  // off while the player is inside: it leaves at once
    EXPECT_EQ(s.log, (std::vector<std::string>{"Coin:leave:Player"}));
    s.step(3);
    EXPECT_EQ(s.log.size(), 1u);
    trig.setEnabled(true);
    s.step();
    EXPECT_EQ(count(s.log, "Coin:enter:Player"), 1);
}

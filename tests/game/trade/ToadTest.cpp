// The toad: its order list counts down, the kind that reaches 0 sends it away,
// the leap along its points switches the level's objects, and a toad that has
// left takes nothing more.
#include <gtest/gtest.h>

#include "engine/anim/TwoBoneIK.h"
#include "game/trade/Toad.h"
#include "tests/game/trade/TradeWorld.h"

namespace {

using game::BugType;
using playertest::TestBug;

struct ToadWorld : playertest::SpiderWorld {
    eng::Object* toadObj = nullptr;
    game::Toad* toad = nullptr;
    eng::Object* model = nullptr;
    eng::IKRig* rig = nullptr;
    eng::Object* bridge = nullptr;   // switched on by the leap
    eng::Object* barrier = nullptr;  // switched off by the leap
    int sold = 0;

    ToadWorld(int flies, int ladybugs, int crickets) {
        toadObj = &scene->create("Toad");
        toadObj->setPosition(eng::Vec3(10, 0.5f, 0));
        auto& box = toadObj->add<eng::BoxCollider>();
        box.size = eng::Vec3(3, 2, 3);
        box.isTrigger = true;
        eng::Object& portal = scene->create("Portal", toadObj);
        portal.add<eng::MeshRenderer>().mesh = eng::MeshKind::Disc;
        eng::Object& panel = scene->create("Panel", toadObj);
        model = &scene->create("Model", toadObj);
        model->add<eng::Animator>();
        rig = &model->add<eng::IKRig>();
        eng::Object& pay = scene->create("Pay", toadObj);
        pay.setLocalPosition(eng::Vec3(0, 1, 2));
        eng::Object& head = scene->create("Head", toadObj);
        head.setLocalPosition(eng::Vec3(0, 5, 5));
        bridge = &scene->create("Bridge");
        bridge->setActive(false);
        barrier = &scene->create("Barrier");

        toad = &toadObj->add<game::Toad>();
        toad->portal.reset(&portal);
        toad->infoPanel.reset(&panel);
        toad->model.reset(model);
        toad->colorDefault = eng::Color(1, 1, 1, 1);
        toad->colorInside = eng::Color(0, 1, 0, 1);
        toad->colorNoCocoons = eng::Color(1, 0, 0, 1);
        toad->paymentPoint.reset(&pay);
        toad->head.reset(&head);
        auto label = [&](const char* name) {
            return eng::Ref<eng::WorldLabel>(&scene->create(name, &panel).add<eng::WorldLabel>());
        };
        toad->txtFlies = label("Flies");
        toad->txtLadybug = label("Ladybug");
        toad->txtCricket = label("Cricket");
        toad->flyAmount = flies;
        toad->ladybugAmount = ladybugs;
        toad->cricketAmount = crickets;
        toad->rig.reset(rig);
        // A leap of 30 units along +z: end handles below the ends.
        for (eng::Vec3 p : {eng::Vec3(10, -2, 0), eng::Vec3(10, 0.5f, 0), eng::Vec3(10, 6, 15),
                            eng::Vec3(10, 0.5f, 30), eng::Vec3(10, -2, 30)}) {
            eng::Object& j = scene->create("JumpPoint");
            j.setPosition(p);
            toad->jump.emplace_back(&j);
        }
        toad->actives.emplace_back(bridge);
        toad->deactives.emplace_back(barrier);
        gameplay->OnDestroyBug.subscribe<&ToadWorld::onSold>(this);
        frames(1, 0.02f);
    }
    void onSold(game::Bug&) { ++sold; }
    TestBug& carry(BugType kind) {
        TestBug& b = cocoon(spiderObj->position() + eng::Vec3(0, 0, 1));
        static_cast<game::Bug&>(b).type = kind;
        spider->Catch(bodyOf(b));
        return b;
    }
    void walkIn() { spiderObj->setPosition(toadObj->position() + eng::Vec3(0, -0.1f, 0)); }
    void walkOut() { spiderObj->setPosition(eng::Vec3(0, 0.4f, 0)); }
    std::string labels() const {
        return toad->txtFlies->text + " " + toad->txtLadybug->text + " " + toad->txtCricket->text;
    }
    size_t carried() const { return spider->LstCocoons().size(); }
};

TEST(Toad, TheKindThatRunsOutSendsItAwayWhileOthersAreStillWanted) {
    ToadWorld w(2, 3, 3);
    EXPECT_EQ(w.labels(), "2 3 3");
    EXPECT_EQ(w.toad->infoPanel->localScale(), eng::Vec3(0.0f));  // hidden until a spider comes
    w.carry(BugType::fly);
    w.carry(BugType::fly);
    w.walkIn();
    w.seconds(0.3f);
    EXPECT_TRUE(w.model->get<eng::Animator>()->getBool("open"));
    w.seconds(1.5f);
    EXPECT_EQ(w.labels(), "0 3 3");
    EXPECT_EQ(w.sold, 2);
    EXPECT_TRUE(w.toad->Completed());
    EXPECT_FALSE(w.toad->portal->activeSelf());
    EXPECT_FALSE(w.toad->infoPanel->activeSelf());
    EXPECT_EQ(w.rig->weight, 0.0f);
    EXPECT_EQ(w.model->get<eng::Animator>()->currentState(), "jump");
    // Turned toward the last point (+z) and waiting out the leap's delay.
    const eng::Vec3 toLast = glm::normalize(eng::Vec3(10, -2, 30) - w.model->position());
    EXPECT_NEAR(glm::length(w.model->forward() - toLast), 0.0f, 1e-3f);
    EXPECT_FALSE(w.bridge->activeSelf());

    // The leap: about 31 units at 15 a second, after 0.5 s; the level changes at its end.
    w.seconds(1.0f);
    EXPECT_GT(w.model->position().z, 1.0f);
    EXPECT_FALSE(w.bridge->activeSelf());
    w.seconds(2.0f);
    EXPECT_NEAR(w.model->position().z, 30.0f, 0.01f);
    EXPECT_TRUE(w.bridge->activeSelf());
    EXPECT_FALSE(w.barrier->activeSelf());
}

TEST(Toad, AKindNotWantedCountsBelowZeroAndNeverSendsItAway) {
    ToadWorld w(1, 0, 1);
    w.carry(BugType::ladybug);
    w.carry(BugType::ladybug);
    w.walkIn();
    w.seconds(2.0f);
    EXPECT_EQ(w.labels(), "1 -2 1");
    EXPECT_EQ(w.sold, 2);
    EXPECT_FALSE(w.toad->Completed());
    EXPECT_EQ(w.rig->weight, 1.0f);
}

TEST(Toad, ACocoonInFlightIsBookedAfterTheDepartureWithoutASecondLeap) {
    ToadWorld w(1, 1, 3);
    TestBug& a = w.carry(BugType::fly);
    TestBug& b = w.carry(BugType::ladybug);  // its count reaches 0 too, after the departure
    w.spider->ClearList(a);
    w.spider->ClearList(b);
    w.toad->AddPayment(a);
    w.seconds(0.1f);
    w.toad->AddPayment(b);  // on its way when the first one sends the toad off
    w.seconds(0.45f);
    EXPECT_TRUE(w.toad->Completed());
    EXPECT_EQ(w.sold, 1);
    w.seconds(0.2f);
    EXPECT_TRUE(w.toad->Completed());
    EXPECT_EQ(w.sold, 2);
    EXPECT_EQ(w.labels(), "0 0 3");
    // One leap: the model only ever moves on along it, and the level changes once.
    float z = w.model->position().z;
    for (int k = 0; k < 200; ++k) {
        w.frames(1, 0.02f);
        ASSERT_GE(w.model->position().z, z - 1e-4f) << "restarted at frame " << k;
        z = w.model->position().z;
    }
    EXPECT_NEAR(z, 30.0f, 0.01f);
    EXPECT_FALSE(w.barrier->activeSelf());
}

TEST(Toad, AfterTheDepartureTheRestStaysOnTheBackAndNewVisitsAreIgnored) {
    ToadWorld w(1, 3, 3);
    w.carry(BugType::ladybug);
    w.carry(BugType::fly);
    w.carry(BugType::fly);  // the top: sold first, sends the toad away
    w.walkIn();
    w.seconds(3.0f);
    EXPECT_TRUE(w.toad->Completed());
    ASSERT_GE(w.carried(), 1u);
    EXPECT_EQ(w.spider->LstCocoons().front()->type, BugType::ladybug);
    const size_t left = w.carried();

    // Out and back in: nothing is taken, the marker and panel stay off, the mouth shut.
    w.walkOut();
    w.seconds(0.5f);
    w.walkIn();
    w.seconds(2.0f);
    EXPECT_EQ(w.carried(), left);
    EXPECT_FALSE(w.toad->portal->activeSelf());
    EXPECT_FALSE(w.toad->infoPanel->activeSelf());
    EXPECT_FALSE(w.model->get<eng::Animator>()->getBool("open"));
    EXPECT_EQ(w.rig->weight, 0.0f);
    // The head still follows the spider inside, at the spider's own height.
    EXPECT_NEAR(w.toad->head->position().y, w.spiderObj->position().y, 0.05f);
}

TEST(Toad, PaymentPulsesCutShortLeaveTheModelAtItsOwnSize) {
    // Cocoons arrive 0.5 s apart and each pulse lasts 0.75 s: every pulse is cut
    // short by the next one, and the model must still end where it began.
    ToadWorld w(9, 9, 9);
    const eng::Vec3 rest = w.model->localScale();
    for (int k = 0; k < 3; ++k) w.carry(BugType::cricket);
    w.walkIn();
    w.seconds(4.0f);
    ASSERT_EQ(w.sold, 3);
    EXPECT_NEAR(glm::length(w.model->localScale() - rest), 0.0f, 1e-5f);
}

TEST(Toad, TwoVisitsInARowHandEachCocoonOverOnce) {
    ToadWorld w(5, 5, 5);
    for (int k = 0; k < 3; ++k) w.carry(BugType::cricket);
    w.walkIn();
    w.seconds(0.6f);  // the first is on its way
    w.walkOut();
    w.seconds(0.1f);
    w.walkIn();  // a second sale over the same back
    w.seconds(3.0f);
    EXPECT_EQ(w.carried(), 0u);
    EXPECT_EQ(w.sold, 3);
    EXPECT_EQ(w.labels(), "5 5 2");
}

}  // namespace

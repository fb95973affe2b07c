/*
 * Builds a small scene in which a carried cocoon can be sold, and gives tests the means to drive
 * the sale and read its results. The constructor registers a slave template, assembles the station
 * with its trigger, points and labels, wires these into the seller and runs one frame. A test then
 * calls carry before walkIn to have something to sell, advances time itself, and reads the outcome
 * through slaves, labels and portalColor.
 */
#pragma once
// A spider on a flat ground beside a buyer station, for the trade tests. The slave
// spider template is a bare object here; each copy is counted with its wall time.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WorldLabel.h"
#include "game/trade/Seller.h"
#include "tests/game/player/SpiderWorld.h"

namespace tradetest {

using playertest::TestBug;

// Stands in for a slave spider: notes when it was made.
struct SlaveProbe : eng::Component {
    WS_COMPONENT(SlaveProbe)
public:
    double madeAtMs = -1;
    // Stamped in wall milliseconds so a test can subtract the wall time of entry and group copies
    // by release, for example near 700, 1200 and 1700.
    void onCreate() override { madeAtMs = time().wallMs; }
};

struct TradeWorld : playertest::SpiderWorld {
    eng::Object* station = nullptr;
    game::Seller* seller = nullptr;
    eng::Object* portal = nullptr;
    eng::Object* panel = nullptr;
    eng::Object* payment = nullptr;
    eng::Animator* stationAnim = nullptr;

    explicit TradeWorld(eng::Vec3 at = eng::Vec3(10, 0.5f, 0)) {
        eng::Object& slave = scene->createDormant("Slave");
        slave.addComponent(std::make_unique<SlaveProbe>(), false);
        // Must be registered before the seller is wired below, which fetches the template by this
        // same name.
        scene->addTemplate("Slave", slave);

        station = &scene->create("Station");
        station->setPosition(at);
        auto& box = station->add<eng::BoxCollider>();
        // Three units wide around the station: with the default x of 10 it spans 8.5 to 11.5, so
        // walkOut's x of 0 lies clear of it.
        box.size = eng::Vec3(3, 2, 3);
        box.isTrigger = true;
        portal = &scene->create("Portal", station);
        portal->add<eng::MeshRenderer>().mesh = eng::MeshKind::Disc;
        panel = &scene->create("Panel", station);
        // Zero is the panel's closed size; the seller's tween grows it to 1 on entry, which tests
        // also use to detect the moment of entry.
        panel->setLocalScale(eng::Vec3(0.0f));
        auto label = [&](const char* name) {
            auto& l = scene->create(name, panel).add<eng::WorldLabel>();
            return eng::Ref<eng::WorldLabel>(&l);
        };
        payment = &scene->create("Pay", station);
        payment->setLocalPosition(eng::Vec3(0, 1, 2));
        eng::Object& spawn = scene->create("Spawn", station);
        // With the default station this puts new slaves at (12, 0.5, 0).
        spawn.setLocalPosition(eng::Vec3(2, 0, 0));
        eng::Object& head = scene->create("Head", station);
        head.setLocalPosition(eng::Vec3(0, 0, 1.5f));
        stationAnim = &station->add<eng::Animator>();

        seller = &station->add<game::Seller>();
        seller->spiderSlave = scene->templateNamed("Slave");
        seller->portal.reset(portal);
        seller->infoPanel.reset(panel);
        seller->colorDefault = eng::Color(1, 1, 1, 1);
        seller->colorInside = eng::Color(0, 1, 0, 1);
        seller->colorNoCocoons = eng::Color(1, 0, 0, 1);
        seller->paymentPoint.reset(payment);
        seller->spawnPosition.reset(&spawn);
        seller->head.reset(&head);
        seller->txtFlies = label("Flies");
        seller->txtLadybug = label("Ladybug");
        seller->txtCricket = label("Cricket");
        seller->anim.reset(stationAnim);
        // Runs last, so the seller's first frame already finds every reference set.
        frames(1, 0.02f);
    }

    // A cocoon of `kind` caught onto the spider's back.
    TestBug& carry(game::BugType kind) {
        TestBug& b = cocoon(spiderObj->position() + eng::Vec3(0, 0, 1));
        // The kind is set before Catch, so the prey already has it when it joins the back.
        static_cast<game::Bug&>(b).type = kind;
        spider->Catch(bodyOf(b));
        return b;
    }
    void walkIn() { spiderObj->setPosition(station->position() + eng::Vec3(0, -0.1f, 0)); }
    // A fixed place, not relative to the station: a test passing its own position must keep the
    // trigger away from the origin.
    void walkOut() { spiderObj->setPosition(eng::Vec3(0, 0.4f, 0)); }
    // The dormant template is not counted, so the list is empty until a sale releases a copy.
    std::vector<SlaveProbe*> slaves() const { return scene->findAll<SlaveProbe>(); }
    eng::Color portalColor() const { return portal->get<eng::MeshRenderer>()->color; }
    std::string labels() const {
        return seller->txtFlies->text + " " + seller->txtLadybug->text + " " +
               seller->txtCricket->text;
    }
};

}  // namespace tradetest

/*
 * Builds a complete nest scene in one constructor, so that a test only has to report arrivals or
 * send spiders and then advance frames. The game state's events go to a log that stamps each with
 * the engine time, which lets tests check both order and delay. The queen and the slave are
 * dormant templates registered by name: the nest holds the queen's, while tests copy the slave's
 * on request. The constructor fills in the nest's references first and runs one frame last, so a
 * test starts with a nest that has already had its first frame.
 */
#pragma once
// A small level end in code: a walkable ground, the game state, a nest with one
// model per level and its end camera, a queen template with the real queen animator,
// a slave spider template, and a log of the end's events with their game times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/AssetPaths.h"
#include "engine/graphics/CameraNoise.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWalkable.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WorldLabel.h"
#include "game/level/SpiderQueen.h"
#include "game/level/SpiderSlave.h"
#include "game/trade/Nest.h"
#include "tests/game/player/PlayerTestWorld.h"

namespace endtest {

// Counts the times an effect is played.
struct PlayProbe : eng::Component {
    // The component's describe and implementation macro stand in NestTest.cpp, once, because
    // several test sources include this header.
    WS_COMPONENT(PlayProbe)
public:
    int plays = 0;
    void Play() { ++plays; }
};

// Handlers are subscribed with the log's address, so a log must stay in place while it listens.
// Both lists grow together in put, so the same index in each describes one event.
struct EventLog {
    std::vector<std::string> events;
    std::vector<double> times;
    // Must be set before the first event arrives, since put reads the clock through it without a
    // check.
    eng::Engine* engine = nullptr;
    void put(std::string e) {
        events.push_back(std::move(e));
        times.push_back(engine->time().time);
    }
    void gameOver() { put("OnGameOver"); }
    void win() { put("OnWin"); }
    // Both values are cut to whole numbers to keep the text easy to compare: 5.0 and 3.0 become
    // "OnShake(5,3)", and 5.9 would also read as 5.
    void shake(float a, float s) {
        put("OnShake(" + std::to_string(int(a)) + "," + std::to_string(int(s)) + ")");
    }
    void upgrade(int32_t id) { put("OnUpgrade(" + std::to_string(id) + ")"); }
    // Matches the whole text, arguments included, so count("OnUpgrade(0)") finds upgrades where
    // count("OnUpgrade") finds none.
    int count(const std::string& e) const {
        return int(std::count(events.begin(), events.end(), e));
    }
};

struct EndWorld : playertest::World {
    EventLog log;
    eng::Object* nestObj = nullptr;
    game::Nest* nest = nullptr;
    eng::Object* model = nullptr;
    eng::Object* display = nullptr;
    eng::Object* endCam = nullptr;
    PlayProbe* buff = nullptr;
    std::vector<eng::Object*> models;
    std::vector<eng::Object*> jumps;
    eng::Object* endPos = nullptr;

    // Each price is the number of arrivals one level needs, so {3, 5} ends at the eighth. The list
    // also sets how many models are made. Without a nest position the reference stays unset, which
    // is the case where slaves idle.
    explicit EndWorld(std::vector<int32_t> prices = {3, 5}, bool withNestPosition = true) {
        engine.service<eng::AssetPaths>().dir = WS_SOURCE_DIR "/assets";
        log.engine = &engine;
        gameplay->priceLvl = std::move(prices);
        gameplay->OnGameOver.subscribe<&EventLog::gameOver>(&log);
        gameplay->OnWin.subscribe<&EventLog::win>(&log);
        gameplay->OnShake.subscribe<&EventLog::shake>(&log);
        gameplay->OnUpgrade.subscribe<&EventLog::upgrade>(&log);

        eng::Object& ground = scene->create("Ground");
        auto& box = ground.add<eng::BoxCollider>();
        box.size = {60, 1, 60};
        // Half a unit down with a height of 1 puts the walkable top at y = 0, the height at which
        // the spawn and end points lie.
        box.center = {0, -0.5f, 0};
        ground.add<eng::NavWalkable>();

        eng::Object& np = scene->create("NestPoint");
        np.setPosition({0, 0, 10});
        if (withNestPosition) gameplay->nestPosition.reset(&np);

        nestObj = &scene->create("Nest");
        nestObj->setPosition({0, 0, 10});
        auto& trig = nestObj->add<eng::SphereCollider>();
        trig.radius = 2;
        trig.isTrigger = true;
        eng::Object& portal = scene->create("Portal", nestObj);
        portal.add<eng::MeshRenderer>().mesh = eng::MeshKind::Disc;
        model = &scene->create("Model", nestObj);
        for (size_t k = 0; k < gameplay->priceLvl.size(); ++k) {
            eng::Object& m = scene->create("Level" + std::to_string(k), model);
            // Only the first level's model starts active; the others wait for the nest to swap
            // them in.
            m.setActive(k == 0);
            models.push_back(&m);
        }
        eng::Object& buffObj = scene->create("Buff", nestObj);
        buff = &buffObj.add<PlayProbe>();
        display = &scene->create("Counter");
        // The label hangs two parents below the counter, so a test can tell that the whole counter
        // is hidden at the end and not just the text.
        eng::Object& row = scene->create("Row", display);
        auto& label = scene->create("Value", &row).add<eng::WorldLabel>();
        endCam = &scene->create("EndCam");
        endCam->add<eng::VirtualCamera>().priority = 50;
        endCam->add<eng::CameraNoise>().amplitudeGain = 0;
        endCam->setActive(false);

        eng::Object& spawn = scene->create("QueenSpawn");
        spawn.setPosition({0, 0, 10});
        endPos = &scene->create("QueenEnd");
        endPos->setPosition({0, 0, 0});
        // The leap: from where she stops, over to (0, 0, -6).
        const eng::Vec3 pts[] = {{0, -2, 2}, {0, 0, 0}, {0, 0, -6}, {0, -2, -8}};
        // She travels only between the two middle points, from z = 0 to z = -6; the outer two lie
        // beyond both ends of that stretch.
        for (auto p : pts) {
            eng::Object& j = scene->create("Jump");
            j.setPosition(p);
            jumps.push_back(&j);
        }

        nest = &nestObj->add<game::Nest>();
        nest->portal.reset(&portal);
        nest->vcam.reset(endCam);
        nest->nestModel.reset(model);
        nest->buffFX.reset(&buffObj);
        nest->colorDefault = eng::Color(1, 1, 1, 1);
        nest->colorInside = eng::Color(0, 1, 0, 1);
        nest->colorNoCoins = eng::Color(1, 0, 0, 1);
        nest->queen = queenTemplate();
        // A dormant template is not found by name, so a later find("Puff") that succeeds proves
        // that a copy was made.
        eng::Object& puff = scene->createDormant("Puff");
        scene->addTemplate("Puff", puff);
        nest->vfx = scene->templateNamed("Puff");
        nest->spawn.reset(&spawn);
        nest->endPos.reset(endPos);
        for (auto* j : jumps) nest->jump.emplace_back(j);
        for (auto* m : models) nest->nests.emplace_back(m);
        nest->value.reset(&label);
        slaveTemplate();
        frames(1, 0.02f);
    }

    eng::TemplateRef queenTemplate() {
        eng::Object& q = scene->createDormant("QueenQueen");
        q.tag = "Queen";
        q.addComponent(std::make_unique<eng::NavAgent>(), false);
        // The queen's animator sits on this child, whereas the slave carries its own on the root.
        eng::Object& m = scene->createDormant("Model", &q);
        auto a = std::make_unique<eng::Animator>();
        a->controller = "queen";
        m.addComponent(std::move(a), false);
        auto sq = std::make_unique<game::SpiderQueen>();
        // Her agent is expected to run at twice this value, 4.
        sq->speed = 2;
        sq->model.reset(&m);
        q.addComponent(std::move(sq), false);
        scene->addTemplate("QueenQueen", q);
        return scene->templateNamed("QueenQueen");
    }
    void slaveTemplate() {
        eng::Object& s = scene->createDormant("Slave");
        auto agent = std::make_unique<eng::NavAgent>();
        // At an acceleration of 40 it reaches this speed in 0.15 s, so starting up hardly affects
        // arrival times.
        agent->speed = 6;
        agent->acceleration = 40;
        s.addComponent(std::move(agent), false);
        auto a = std::make_unique<eng::Animator>();
        a->controller = "slave";
        s.addComponent(std::move(a), false);
        s.addComponent(std::make_unique<game::SpiderSlave>(), false);
        scene->addTemplate("Slave", s);
    }
    eng::Object& slave(eng::Vec3 at) {
        return scene->instantiate(scene->templateNamed("Slave"), at, eng::Quat(1, 0, 0, 0));
    }
    // Skips the slaves' walk and reports straight to the game state. No frame runs in between, so
    // arrive(2) gives both upgrades the same time. Id 0 is the one that counts the nest down.
    void arrive(int n = 1) {
        for (int i = 0; i < n; ++i) gameplay->OnUpgradeSuccess(0);
    }
    std::string label() const { return nest->value->text; }
    // Null until a queen has been created, which the tests use to find the frame she appears.
    game::SpiderQueen* queen() const { return scene->findFirst<game::SpiderQueen>(); }
    // Adding a half rounds to the nearest frame, so a quotient just under 65 for 1.3 s still runs
    // 65 frames.
    void seconds(float s) { frames(int(s / 0.02f + 0.5f), 0.02f); }
};

}  // namespace endtest

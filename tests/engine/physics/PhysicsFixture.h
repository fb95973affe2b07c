#pragma once
// A tiny physics scene built in code, stepped by hand one physics step a frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace phystest {

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step
// The layer a project declares for carried things, as the game does for its cocoons.
constexpr int kLayerCocoons = 3;

// Counts the trigger notifications its object receives.
struct TriggerLog : eng::Component {
    WS_COMPONENT(TriggerLog)
public:
    std::vector<std::string>* log = nullptr;  // shared, in delivery order
    int enters = 0, stays = 0, leaves = 0;
    void put(const char* what, eng::Collider& other) {
        if (log) log->push_back(object().name + ":" + what + ":" + other.object().name);
    }
    void onTriggerEnter(eng::Collider& o) override {
        ++enters;
        put("enter", o);
    }
    void onTriggerStay(eng::Collider& o) override {
        ++stays;
        put("stay", o);
    }
    void onTriggerLeave(eng::Collider& o) override {
        ++leaves;
        put("leave", o);
    }
};

struct PhysicsScene {
    std::vector<std::string> log;  // first: teardown may still write to it
    eng::Engine engine;
    eng::Scene* scene;
    eng::PhysicsWorld* world;

    PhysicsScene() {
        // Declared the way a project's settings file does it.
        engine.service<eng::PhysicsSettings>().layers = eng::parsePhysicsLayers(
            R"({"layers": {"3": "Cocoons"},
                "ignoreCollisions": [["Cocoons", "Default"], ["Cocoons", "Cocoons"]]})",
            "physics.json");
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 0, "physics"));
        world = &scene->system<eng::PhysicsWorld>();
    }
    void step(int n = 1) { engine.runFrames(n, kStep); }

    eng::Object& object(const std::string& name, eng::Vec3 pos = eng::Vec3(0.0f)) {
        eng::Object& o = scene->create(name);
        o.setPosition(pos);
        return o;
    }
    eng::BoxCollider& box(const std::string& name, eng::Vec3 pos,
                          eng::Vec3 size = eng::Vec3(1.0f)) {
        eng::Object& o = object(name, pos);
        auto& b = o.add<eng::BoxCollider>();
        b.size = size;
        return b;
    }
    eng::SphereCollider& sphere(const std::string& name, eng::Vec3 pos, float radius = 0.5f) {
        eng::Object& o = object(name, pos);
        auto& s = o.add<eng::SphereCollider>();
        s.radius = radius;
        return s;
    }
    eng::Rigidbody& body(eng::Object& o, bool kinematic = false, bool gravity = true) {
        auto& rb = o.add<eng::Rigidbody>();
        rb.isKinematic = kinematic;
        rb.useGravity = gravity;
        return rb;
    }
    TriggerLog& logger(eng::Object& o) {
        auto& t = o.add<TriggerLog>();
        t.log = &log;
        return t;
    }
    // A static floor whose top is at y = 0.
    eng::BoxCollider& ground() { return box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
};

}  // namespace phystest

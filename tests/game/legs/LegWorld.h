#pragma once
// Small worlds for the leg tests: a body, legs hanging from it with their ray
// origins and IK targets, optionally a floor, stepped frame by frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/legs/Leg.h"
#include "game/legs/LegController.h"

namespace legtest {

inline constexpr float kFrame = 1.0f / 60.0f;

struct LegWorld {
    eng::Engine engine;
    eng::Scene* scene;
    eng::Object* body;

    LegWorld() {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "legs"));
        scene->system<eng::PhysicsWorld>();
        body = &scene->create("Body");
        body->setPosition({0, 0.5f, 0});
    }
    // A floor whose top is at `height`.
    void floor(float height = 0.0f) {
        eng::Object& g = scene->create("Floor");
        g.setPosition({0, height - 0.5f, 0});
        g.add<eng::BoxCollider>().size = {60, 1, 60};
    }
    // A leg whose tip starts at `tip` and whose probe starts 1 above `ground`
    // (both in world space). Linear step, no lift, target at the tip, unless the
    // caller changes the fields in `setup` before the leg is created.
    template <class F>
    game::Leg& leg(eng::Vec3 tip, eng::Vec3 ground, F&& setup) {
        const std::string n = std::to_string(scene->objectCount());
        eng::Object& o = scene->createDormant("Leg" + n);
        eng::Object& ray = scene->createDormant("Ray" + n);
        ray.setPosition(ground + eng::Vec3(0, 1, 0));
        eng::Object& target = scene->createDormant("Target" + n);
        target.setPosition(tip);
        auto& l = static_cast<game::Leg&>(o.addComponent(std::make_unique<game::Leg>(), false));
        l.bodyTransform = body;
        l.rayOrigin = &ray;
        l.ikTarget = &target;
        l.speedCurve = *eng::Curve::named("linear");
        l.ikOffset = 0.0f;
        setup(l);
        scene->awaken(target);
        scene->awaken(ray);
        scene->awaken(o);
        return l;
    }
    game::Leg& leg(eng::Vec3 tip, eng::Vec3 ground) {
        return leg(tip, ground, [](game::Leg&) {});
    }
    game::LegController& controller(const std::vector<game::Leg*>& legs) {
        eng::Object& o = scene->createDormant("Controller");
        auto& c = static_cast<game::LegController&>(
            o.addComponent(std::make_unique<game::LegController>(), false));
        c.bodyTransform = body;
        for (game::Leg* l : legs) c.legs.emplace_back(l);
        scene->awaken(o);
        return c;
    }
    void frames(int n = 1, float dt = kFrame) { engine.runFrames(n, dt); }
};

}  // namespace legtest

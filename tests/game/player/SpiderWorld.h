#pragma once
// A spider on a flat ground, with a test prey kind to hand it cocoons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Physics.h"
#include "game/player/SpiderBase.h"
#include "game/prey/Bug.h"
#include "tests/game/player/PlayerTestWorld.h"

namespace playertest {

// The smallest prey kind: counts what the shared start and the progress reports do.
class TestBug : public game::Bug {
    WS_COMPONENT(TestBug)
public:
    int extraStarts = 0;
    std::vector<std::pair<int32_t, float>> progress;
    void ExtraStart() override { ++extraStarts; }
    void CocoonProgress(int32_t id, float p) override { progress.emplace_back(id, p); }
    void CocoonEnd() override { onCoocon = true; }

    bool canMoveNow() const { return canMove; }
    bool cocoonCompletedNow() const { return cocoonCompleted; }
    eng::Rigidbody* body() const { return rb.get(); }
    eng::Animator* animator() const { return anim.get(); }
    eng::NavAgent* navAgent() const { return agent.get(); }
};

struct SpiderWorld : World {
    eng::Object* spiderObj = nullptr;
    game::SpiderBase* spider = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::Animator* anim = nullptr;
    eng::Object* head = nullptr;
    eng::Object* back = nullptr;

    SpiderWorld() {
        eng::Object& ground = scene->create("Ground");
        ground.setPosition(eng::Vec3(0, -0.5f, 0));
        ground.add<eng::BoxCollider>().size = eng::Vec3(200, 1, 200);

        spiderObj = &scene->create("Spider");
        spiderObj->tag = "Player";
        spiderObj->setPosition(eng::Vec3(0, 0.4f, 0));
        body = &spiderObj->add<eng::Rigidbody>();
        body->freezeRotationX = body->freezeRotationY = body->freezeRotationZ = true;
        spiderObj->add<eng::SphereCollider>().radius = 0.4f;
        anim = &spiderObj->add<eng::Animator>();
        head = &scene->create("head", spiderObj);
        back = &scene->create("cocoons", spiderObj);
        back->setLocalPosition(eng::Vec3(0, 0.5f, -0.3f));
        spider = &spiderObj->add<game::SpiderBase>();
        spider->speed = 4;
        spider->workSpeed = 1;
        spider->maxAmount = 3;
        spider->head.reset(head);
        spider->cocoons.reset(back);
        frames(1, 0.02f);
    }

    // A finished cocoon lying on the ground, ready to be caught.
    TestBug& cocoon(eng::Vec3 at, float weight = 1, bool finished = true) {
        eng::Object& o = scene->create("Cocoon");
        o.setPosition(at);
        o.add<eng::Rigidbody>();
        o.add<eng::SphereCollider>().radius = 0.2f;
        auto& b = o.add<TestBug>();
        b.weight = weight;
        b.onCoocon = finished;
        return b;
    }
    static eng::Rigidbody& bodyOf(TestBug& b) { return *b.object().get<eng::Rigidbody>(); }

    // Points of a leap from the spider's position to `to`, as scene objects: the
    // first and last points sit below the ends (they only shape the curve, which
    // runs from point 1 to point count-2), the ones between arch upwards.
    std::vector<eng::Ref<eng::Object>> leap(eng::Vec3 to, int count = 4) {
        std::vector<eng::Ref<eng::Object>> out;
        const eng::Vec3 from = spiderObj->position();
        const int inner = std::max(count - 2, 1);
        for (int k = 0; k < count; ++k) {
            eng::Vec3 pos;
            if (k == 0) {
                pos = from - eng::Vec3(0, 2, 0);
            } else if (k == count - 1) {
                pos = to - eng::Vec3(0, 2, 0);
            } else {
                const float f = inner > 1 ? float(k - 1) / float(inner - 1) : 0.0f;
                pos = glm::mix(from, to, f) + eng::Vec3(0, 2.0f * std::sin(f * 3.14159265f), 0);
            }
            eng::Object& p = scene->create("JumpPoint");
            p.setPosition(pos);
            out.emplace_back(&p);
        }
        return out;
    }
    void seconds(float s) { frames(int(s / 0.02f + 0.5f), 0.02f); }
};

}  // namespace playertest

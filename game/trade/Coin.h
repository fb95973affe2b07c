#pragma once
// Coin: a collectable placed in the level. Touched by the player spider, it jumps
// up spinning, drops into the spider, makes it pop and credits its value to the
// game's coin total. It cannot be taken in its first half second.
//
// Its object carries a trigger collider, which the coin switches off and on.
#include "engine/core/Component.h"

namespace game {

class Coin : public eng::Component {
    WS_COMPONENT(Coin)
public:
    float value = 0;  // credited when picked up

    void onFirstFrame() override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    eng::Routine Arm();
    eng::Collider& volume() const;
};

}  // namespace game

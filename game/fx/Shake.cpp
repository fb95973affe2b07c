#include "game/fx/Shake.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/CameraNoise.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/tween/Tween.h"
#include "game/core/Gameplay.h"

namespace game {

void Shake::describe(eng::TypeBuilder<Shake>&) {}
WS_COMPONENT_IMPL(Shake)

void Shake::onEnable() {
    eng::VirtualCamera* v = object().get<eng::VirtualCamera>();
    vcam.reset(v);
    perlin.reset(v ? v->noise() : nullptr);
    // Enabling may come before the level's game state exists; the first frame catches up.
    if (Gameplay::i && !subs) subscribe();
}

void Shake::onFirstFrame() {
    if (Gameplay::i && !subs) subscribe();
}

void Shake::subscribe() {
    subs = true;
    subscribedTo_.reset(Gameplay::i);
    Gameplay::i->OnShake.subscribe<&Shake::Shaking>(this);
}

void Shake::onDestroy() {
    if (Gameplay* g = subscribedTo_.get()) g->OnShake.unsubscribe<&Shake::Shaking>(this);
}

void Shake::Shaking(float amplitude, float seconds) {
    eng::Ref<eng::CameraNoise> noise = perlin;
    auto& tw = eng::tweens(scene());
    // The tween is only the shake's clock: the gain is held flat, not eased.
    tw.value(object(), 0.0f, 1.0f, seconds, [](float) {})
        .onUpdate([noise, amplitude] { noise->amplitudeGain = amplitude; })
        .onComplete([noise] { noise->amplitudeGain = 0.0f; });
}

}  // namespace game

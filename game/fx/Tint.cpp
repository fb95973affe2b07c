#include "game/fx/Tint.h"

#include "engine/core/MissingReference.h"
#include "engine/core/Object.h"
#include "engine/graphics/MeshRenderer.h"

namespace game {

eng::Tween tintTo(eng::Object& o, eng::Color target, float seconds) {
    auto* r = o.getInChildren<eng::MeshRenderer>(true);
    if (!r) throw eng::MissingReference("missing reference (" + o.name + " has no MeshRenderer)");
    eng::Ref<eng::MeshRenderer> ref(r);
    // The renderer is read through a handle: it may go before the tween ends.
    return eng::tweens(o.scene()).color(
        o, [ref] { return ref ? ref.get()->color : eng::Color(0.0f); },
        [ref](eng::Color c) {
            if (ref) ref.get()->color = c;
        },
        target, seconds);
}

}  // namespace game

#pragma once
// Playing an effect placed in the level: every component in the effect object's
// tree that has the operation "Play" (a particle emitter, say) is called. An
// effect with nothing to play shows nothing, and the step that asked goes on.
namespace eng {
class Object;
}

namespace game {

void playEffect(eng::Object& effect);

}  // namespace game

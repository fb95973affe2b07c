#pragma once
// Colour tweens of a model: the colour of a scene object is that of the first
// MeshRenderer in its tree (a portal's ring, say). An object with no renderer is
// a missing reference, which ends the step that asked for the tint.
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace game {

eng::Tween tintTo(eng::Object& o, eng::Color target, float seconds);

}  // namespace game

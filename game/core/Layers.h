#pragma once
// The game's physics layers, as assets/settings/physics.json names them (it also
// says which pairs collide).

namespace game {

// Carried cocoons: they push neither the spider nor each other.
inline constexpr int kLayerCocoons = 3;

}  // namespace game

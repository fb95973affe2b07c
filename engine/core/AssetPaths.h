#pragma once
// Where the running game's assets live. The app sets `dir` (for example "assets")
// before it loads a scene; components that read asset files of their own (animator
// controllers) take it from here. Empty means "no asset files": nothing is loaded.
#include <string>

#include "engine/core/Engine.h"

namespace eng {

class AssetPaths : public EngineService {
public:
    explicit AssetPaths(Engine&) {}
    std::string dir;
};

}  // namespace eng

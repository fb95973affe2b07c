#pragma once
// What every harness shares: the component types, built once, and the one
// outcome a bad file may have. A reader may refuse its input only with an
// AssetError; any other exception escapes the harness and libFuzzer reports it
// as a finding, like a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/AssetError.h"
#include "engine/core/ComponentRegistry.h"
#include "game/GameTypes.h"

namespace fuzz {

inline const eng::ComponentRegistry& registry() {
    static const eng::ComponentRegistry r = [] {
        eng::ComponentRegistry reg;
        eng::registerEngineTypes(reg);
        game::registerGameTypes(reg);
        return reg;
    }();
    return r;
}

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::string assetsDir() {
    return std::string(WS_SOURCE_DIR) + "/assets";
}

// Runs `read`; an AssetError is the expected refusal and must name the file, or
// a file of `assetsDir` (a template the input uses, where the fault was met).
template <class F>
void expectRefusalOrSuccess(const std::string& file, F&& read, const std::string& assetsDir = {}) {
    try {
        read();
    } catch (const eng::AssetError& e) {
        const bool names = e.file().find(file) != std::string::npos ||
                           (!assetsDir.empty() && e.file().rfind(assetsDir + "/", 0) == 0);
        if (!names) __builtin_trap();
    }
}

}  // namespace fuzz

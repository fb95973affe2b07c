#pragma once
// The kinds of prey. Stored as an int; scene files name them "fly", "ladybug", "cricket".
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Reflection.h"

namespace game {

enum class BugType : int32_t {
    fly = 0,
    ladybug = 1,
    cricket = 2,
};

}  // namespace game

template <>
struct eng::EnumNames<game::BugType> {
    static const std::vector<std::pair<const char*, game::BugType>>& get() {
        static const std::vector<std::pair<const char*, game::BugType>> names = {
            {"fly", game::BugType::fly},
            {"ladybug", game::BugType::ladybug},
            {"cricket", game::BugType::cricket},
        };
        return names;
    }
};

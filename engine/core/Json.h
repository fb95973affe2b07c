#pragma once
// The JSON value type by name only. Files that read or build JSON include
// <nlohmann/json.hpp> themselves.
#include <nlohmann/json_fwd.hpp>

namespace eng {
using Json = nlohmann::json;
}  // namespace eng

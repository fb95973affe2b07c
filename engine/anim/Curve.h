#pragma once
// Float curves drawn by designers: keyframes with in and out tangents, evaluated
// as cubic Hermite segments and clamped outside the first and last key.
//
// In a scene file a curve field is one of:
//   "easeInOut"                         a named shape (see Curve::named)
//   "legStep"                           a curve file, assets/curves/legStep.json
//   [[0, 0], [1, 1, 1, 1]]              keys: [time, value] or [time, value, in, out]
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, ...]}
// A curve file holds the last form. Keys must be in time order; tangents default
// to 0 (flat).
#include <string>
#include <vector>

#include "engine/core/AssetError.h"
#include "engine/core/FieldCodec.h"

namespace eng {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
    bool operator==(const Keyframe&) const = default;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys, std::string name = {});

    // The value at `t`; the first key's value before it, the last key's after it,
    // 0 for a curve without keys.
    float evaluate(float t) const;
    bool empty() const { return keys_.empty(); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    // The shape or file the curve came from; empty for keys written in place.
    const std::string& name() const { return name_; }

    // Shapes designers can name: "linear" (0 to 1), "easeInOut" (0 to 1, flat at
    // both ends), "overshoot" (0 to 1, passing 1 by a little before settling),
    // "arch" (0 up to 1 at the middle and back to 0), "constant" (1). Null when
    // the name is none of them.
    static const Curve* named(const std::string& name);
    static const std::vector<std::string>& namedShapes();

    bool operator==(const Curve& o) const { return keys_ == o.keys_; }

private:
    std::vector<Keyframe> keys_;
    std::string name_;
};

// Reads keys in any of the forms above; faults name `file` and the pointer.
Curve parseCurve(const Json& j, const std::string& file, const std::string& pointer);
// Reads assets/curves/<name>.json from `assetsDir`.
Curve loadCurveFile(const std::string& assetsDir, const std::string& name);
std::string curveFilePath(const std::string& assetsDir, const std::string& name);

template <>
struct FieldCodec<Curve> {
    static std::string typeName() { return "curve"; }
    static void read(Curve& v, const Json& j, FieldReader& r, const std::string& p);
    static Json write(const Curve& v);
    static void remap(Curve&, const RefRemap&) {}
};

}  // namespace eng

/*
 * Evaluates keyframed float curves as cubic Hermite segments and converts them to and from JSON. A
 * string field is looked up among the built-in shapes first and then as a file under the assets
 * directory, while an array or object is parsed in place. File keys and inline keys both go
 * through parseCurve, which demands at least one key, finite numbers and times that do not
 * decrease; evaluate needs that order for its binary search. Faults travel as AssetError carrying
 * a JSON pointer, and the codec reports those of inline keys again through its reader.
 */
#include "engine/anim/Curve.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/AssetFile.h"

namespace eng {

Curve::Curve(std::vector<Keyframe> keys, std::string name)
    : keys_(std::move(keys)), name_(std::move(name)) {}

float Curve::evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (!(t > keys_.front().time)) return keys_.front().value;  // NaN lands here too
    if (t >= keys_.back().time) return keys_.back().value;
    // The segment whose end is the first key after t.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    // The two clamps above leave t strictly between the first and last key times, so the search
    // lands on neither begin nor end and both neighbours exist. Where two inner keys share a time,
    // the search passes both at that time, so the curve steps to the later key's value.
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    const float dt = b.time - a.time;
    // Keys in time order give a.time <= t < b.time and so a positive dt; this guards the division
    // for keys handed straight to the constructor, which does not check their order.
    if (dt <= 0.0f) return b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Weights of the two values and two slopes. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125, so
    // "linear" gives 0.125 + 0.5 - 0.125 = 0.5.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of t, and dt rescales them to the segment's 0 to 1 parameter.
    // Halfway through the first segment of "overshoot" (dt 0.75) this gives 0.125 * 0.75 * 2.2 +
    // 0.5 * 1.06, about 0.736.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Kept by hand beside the curves in named(): a shape added there must be added here too, or the
// codec's error messages leave it out.
const std::vector<std::string>& Curve::namedShapes() {
    static const std::vector<std::string> names{"linear", "easeInOut", "overshoot", "arch",
                                                "constant"};
    return names;
}

// The shapes are static, built on the first call, so the returned pointer stays valid and the
// caller does not own it.
const Curve* Curve::named(const std::string& name) {
    static const Curve linear({{0, 0, 1, 1}, {1, 1, 1, 1}}, "linear");
    static const Curve easeInOut({{0, 0, 0, 0}, {1, 1, 0, 0}}, "easeInOut");
    // Rises steeply, passes 1 by about 6% at 0.75 and settles back on 1.
    static const Curve overshoot({{0, 0, 0, 2.2f}, {0.75f, 1.06f, 0, 0}, {1, 1, 0, 0}},
                                 "overshoot");
    // These slopes make the two segments exactly the parabola 4t(1 - t); at t = 0.25 both give
    // 0.75.
    static const Curve arch({{0, 0, 4, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, -4}}, "arch");
    static const Curve constant({{0, 1, 0, 0}}, "constant");
    for (const Curve* c : {&linear, &easeInOut, &overshoot, &arch, &constant})
        if (c->name() == name) return c;
    return nullptr;
}

namespace {

[[noreturn]] void fail(const std::string& file, const std::string& ptr, const std::string& msg) {
    throw AssetError(file, ptr, msg);
}

float number(const Json& j, const std::string& file, const std::string& ptr) {
    if (!j.is_number()) fail(file, ptr, "expected a number");
    const double d = j.get<double>();
    // The bound lies well inside float's range, so the narrowing below cannot turn a finite double
    // into infinity.
    if (!std::isfinite(d) || std::abs(d) > 1e30) fail(file, ptr, "number out of range");
    return float(d);
}

Keyframe parseKey(const Json& j, const std::string& file, const std::string& ptr) {
    Keyframe k;
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4)
            fail(file, ptr, "expected [time, value] or [time, value, inTangent, outTangent]");
        // The slot order is the array format itself. With two numbers the tangents keep their
        // default of 0, and the size check above keeps i within the four slots.
        float* slots[] = {&k.time, &k.value, &k.inTangent, &k.outTangent};
        for (size_t i = 0; i < j.size(); ++i) *slots[i] = number(j[i], file, jsonPointer(ptr, i));
        return k;
    }
    if (!j.is_object()) fail(file, ptr, "expected a key: an array of numbers or an object");
    bool hasTime = false, hasValue = false;
    for (auto& [key, value] : j.items()) {
        // Members whose name begins with "//" serve as comments in the JSON and are skipped before
        // the unknown-key check.
        if (key.rfind("//", 0) == 0) continue;
        const std::string at = jsonPointer(ptr, key);
        if (key == "time") {
            k.time = number(value, file, at);
            hasTime = true;
        } else if (key == "value") {
            k.value = number(value, file, at);
            hasValue = true;
        } else if (key == "inTangent") {
            k.inTangent = number(value, file, at);
        } else if (key == "outTangent") {
            k.outTangent = number(value, file, at);
        } else {
            fail(file, at,
                 "unknown key '" + excerpt(key) +
                     "' of a curve key (expected time, value, inTangent, outTangent)");
        }
    }
    if (!hasTime) fail(file, ptr, "missing key 'time'");
    if (!hasValue) fail(file, ptr, "missing key 'value'");
    return k;
}

// The name becomes a single file name inside curves/: separators are not in the allowed set, and
// the ban on a leading '.' rules out "..". The cast matters because isalnum is undefined for
// negative char values.
bool validCurveName(const std::string& n) {
    if (n.empty() || n[0] == '.') return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

Curve parseCurve(const Json& j, const std::string& file, const std::string& pointer) {
    const Json* keys = &j;
    std::string keysPtr = pointer;
    if (j.is_object()) {
        keys = nullptr;
        for (auto& [key, value] : j.items()) {
            if (key.rfind("//", 0) == 0) continue;
            if (key != "keys")
                fail(file, jsonPointer(pointer, key),
                     "unknown key '" + excerpt(key) + "' of a curve (expected keys)");
            keys = &value;
            keysPtr = jsonPointer(pointer, "keys");
        }
        if (!keys) fail(file, pointer, "missing key 'keys'");
    }
    if (!keys->is_array()) fail(file, keysPtr, "expected an array of keys");
    if (keys->empty()) fail(file, keysPtr, "a curve needs at least one key");
    std::vector<Keyframe> out;
    for (size_t i = 0; i < keys->size(); ++i) {
        const std::string at = jsonPointer(keysPtr, i);
        Keyframe k = parseKey((*keys)[i], file, at);
        // Only a step backwards is refused; equal times pass and make a jump in the curve.
        if (!out.empty() && k.time < out.back().time)
            fail(file, jsonPointer(at, "time"), "keys must be in time order");
        out.push_back(k);
    }
    return Curve(std::move(out));
}

std::string curveFilePath(const std::string& assetsDir, const std::string& name) {
    // Both "assets" and "assets/" give "assets/curves/legStep.json" for legStep; an empty
    // directory gives the relative "curves/legStep.json", without a leading slash.
    return assetsDir + (assetsDir.empty() || assetsDir.back() == '/' ? "" : "/") + "curves/" +
           name + ".json";
}

Curve loadCurveFile(const std::string& assetsDir, const std::string& name) {
    const std::string path = curveFilePath(assetsDir, name);
    const Json j = readJsonFile(path);
    // parseCurve would also take a bare array, so the object form required of files is enforced
    // here.
    if (!j.is_object()) fail(path, "", "expected a JSON object holding \"keys\"");
    Curve c = parseCurve(j, path, "");
    // parseCurve returns a nameless curve; the name is attached here so that write() saves the
    // reference and not a copy of the keys.
    return Curve(c.keys(), name);
}

void FieldCodec<Curve>::read(Curve& v, const Json& j, FieldReader& r, const std::string& p) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        // Built-in shapes win, so a curve file with the same name as a shape is not reached from a
        // field.
        if (const Curve* c = Curve::named(name)) {
            v = *c;
            return;
        }
        if (!validCurveName(name))
            r.fail(p, "bad curve name '" + excerpt(name) +
                          "' (letters, digits, '_', '-' and '.' only, not starting with '.')");
        const std::string dir = r.assetsDir();
        std::string shapes;
        for (auto& n : Curve::namedShapes()) shapes += (shapes.empty() ? "" : ", ") + n;
        if (dir.empty()) r.fail(p, "no curve named '" + name + "' (shapes: " + shapes + ")");
        try {
            v = loadCurveFile(dir, name);
        } catch (const AssetError& e) {
            // A missing file is the field's fault; a bad one is the file's.
            if (e.pointer().empty() && e.message() == "file not found")
                r.fail(p, "no curve named '" + name + "' (" + curveFilePath(dir, name) +
                              " not found; shapes: " + shapes + ")");
            throw;
        }
        return;
    }
    if (!j.is_array() && !j.is_object())
        r.fail(p, "expected a curve: a shape or file name, or a list of keys");
    try {
        // Passing p as the base makes the pointers in any fault already complete from the field's
        // document down.
        v = parseCurve(j, "", p);
    } catch (const AssetError& e) {
        r.fail(e.pointer(), e.message());  // named after the file being read
    }
}

Json FieldCodec<Curve>::write(const Curve& v) {
    // A named curve is saved by name alone, so its keys come from the shape or file again at the
    // next read.
    if (!v.name().empty()) return v.name();
    Json a = Json::array();
    for (const Keyframe& k : v.keys())
        a.push_back({shortestDouble(k.time), shortestDouble(k.value), shortestDouble(k.inTangent),
                     shortestDouble(k.outTangent)});
    return a;
}

}  // namespace eng

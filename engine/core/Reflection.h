#pragma once
// The reflection table of component classes: designer fields (read from scene
// files, copied with templates, shown by the inspector) and operations callable
// by name (delayed calls, sequences, bindings from asset files). Reading it needs
// no JSON library; describing a class does (engine/core/TypeInfo.h).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Chars.h"
#include "engine/core/Component.h"
#include "engine/core/Json.h"
#include "engine/core/Routine.h"
#include "engine/core/TemplateRef.h"

namespace eng {

class Object;
struct RefRemap;

// What a field reader needs from the scene loader.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // Throws AssetError for the field being read.
    [[noreturn]] virtual void fail(const std::string& pointer, const std::string& msg) = 0;
    // Resolves an object path once every object of the file exists. `assign` gets
    // the object (never null; an unknown path is an error).
    virtual void resolveObject(const std::string& pointer, const std::string& path,
                               std::function<void(Object&)> assign) = 0;
    // Loads (once per scene) and returns the named template.
    virtual TemplateRef loadTemplate(const std::string& pointer, const std::string& name) = 0;
    // The assets folder the file is read from (for fields that name asset files of
    // their own, such as curves); empty when there is none.
    virtual std::string assetsDir() const { return {}; }
};

// A name of an asset file inside its folder (templates, animator controllers):
// letters, digits, '_', '-' and '.', not starting with '.', so it cannot climb
// out of the folder or name a hidden file.
inline bool isAssetName(std::string_view n) {
    if (n.empty() || n.size() > 200 || n[0] == '.') return false;
    for (char c : n) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}
inline constexpr const char* kAssetNameRule =
    "letters, digits, '_', '-' and '.' only, not starting with '.'";

// What a designer value may be beyond its kind: numbers within a range (for vectors,
// colours and lists: every element), strings that name an asset file. Checked when
// the field is read from a file; docs/components.md lists it.
struct FieldRule {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool aboveMin = false;       // `min` itself is refused
    bool whole = false;          // a number field that must hold a whole number
    bool assetName = false;      // see isAssetName
    const char* kind = nullptr;  // the kind the docs give, when not the type's ("colour")

    bool ranged() const { return std::isfinite(min) || std::isfinite(max) || whole; }
    // "from 3 to 64", "above 0 (at most 1000)", "0 or more", ...; "" without a range.
    std::string describe() const;
};
inline FieldRule inRange(double lo, double hi) {
    FieldRule r;
    r.min = lo;
    r.max = hi;
    return r;
}
inline FieldRule atLeast(double lo) {
    FieldRule r;
    r.min = lo;
    return r;
}
inline FieldRule above(double lo, double hi = std::numeric_limits<double>::infinity()) {
    FieldRule r = inRange(lo, hi);
    r.aboveMin = true;
    return r;
}
// A whole number kept in a float field (compared for equality, say), `lo` or more.
inline FieldRule wholeAtLeast(double lo) {
    FieldRule r = atLeast(lo);
    r.whole = true;
    r.kind = "whole number";
    return r;
}
// Colour channels, 0 to 1 each.
inline FieldRule colourRule() {
    FieldRule r = inRange(0, 1);
    r.kind = "colour";
    return r;
}
inline FieldRule assetNameRule() {
    FieldRule r;
    r.assetName = true;
    return r;
}

// A number as a designer writes it: 64, 0.5, 0.0001, 1e+30.
inline std::string ruleNumber(double v) {
    if (std::trunc(v) == v && std::abs(v) < 1e15) return std::to_string(int64_t(v));
    char buf[64];
    const bool plain = std::abs(v) >= 1e-6 && std::abs(v) < 1e15;
    auto [end, ec] = plain ? eng::toCharsFixed(buf, buf + sizeof buf, v)
                           : eng::toChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

inline std::string FieldRule::describe() const {
    const bool lo = std::isfinite(min), hi = std::isfinite(max);
    if (aboveMin)
        return "above " + ruleNumber(min) + (hi ? " (at most " + ruleNumber(max) + ")" : "");
    if (lo && hi) return "from " + ruleNumber(min) + " to " + ruleNumber(max);
    if (lo) return ruleNumber(min) + " or more";
    if (hi) return "at most " + ruleNumber(max);
    return "";
}

// Names of the values of an enum stored in scene files, by specialisation.
template <class E>
struct EnumNames;  // static const std::vector<std::pair<const char*, E>>& get();

template <class M, class Enable = void>
struct FieldCodec;

template <class T>
class TypeBuilder;

struct FieldInfo {
    std::string name;
    std::string typeName;  // the kind of value, as the docs name it ("number", "colour")
    FieldRule rule;
    std::string caption;  // heading the inspector shows above the field, if any
    std::function<void(Component&, const Json&, FieldReader&, const std::string& pointer)> read;
    std::function<Json(const Component&)> write;
    std::function<void(Component& dst, const Component& src)> copy;
    std::function<void(Component&, const RefRemap&)> remap;
};

// An operation callable by name: `op(component, arg)`. One without an argument
// ignores `arg`; one with an argument reads it (it throws Json::exception when the
// argument does not fit).
struct Operation {
    std::function<void(Component&, const Json& arg)> call;
    bool takesArgument = false;
    void operator()(Component& c, const Json& arg) const { call(c, arg); }
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    std::vector<FieldInfo> fields;                       // base class fields first
    std::map<std::string, Operation, std::less<>> ops;
    std::map<std::string, std::function<Routine(Component&)>, std::less<>> routines;
    bool onePerScene = false;  // a scene file may hold at most one (templates aside)

    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    // Looks the operation up on this class, then on its bases.
    const Operation* op(std::string_view n) const {
        for (const TypeInfo* t = this; t; t = t->base) {
            auto it = t->ops.find(n);
            if (it != t->ops.end()) return &it->second;
        }
        return nullptr;
    }
    const std::function<Routine(Component&)>* routine(std::string_view n) const {
        for (const TypeInfo* t = this; t; t = t->base) {
            auto it = t->routines.find(n);
            if (it != t->routines.end()) return &it->second;
        }
        return nullptr;
    }
    bool isA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
};

// Object and component references are written as object paths ("Player/head");
// a component reference takes the first component of its type on that object.
std::string objectPath(const Object& o);
Component* findComponentOfType(Object& o, const TypeInfo& t);

}  // namespace eng

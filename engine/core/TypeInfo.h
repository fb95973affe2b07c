#pragma once
// Reflection of component classes: designer fields (read from scene files,
// copied with templates, shown by the inspector) and operations callable by
// name (delayed calls, sequences, bindings from asset files).
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace eng {

using Json = nlohmann::json;
class Object;

// A piece of text fit to quote in a message: at most about `maxChars` bytes (then
// "..."); control bytes and bytes that are not UTF-8 written as \xNN. Text that is
// already fit comes back unchanged.
std::string excerpt(std::string_view text, size_t maxChars = 40);

// A fault in an asset: names the file and the JSON pointer of the fault. The message
// (what()) is one printable line whatever the file name, pointer and fault hold: a key
// "a\nb" or an escape sequence cannot break it or reach the terminal.
class AssetError : public std::runtime_error {
public:
    static constexpr size_t kMaxPart = 300;  // bytes of a file name or pointer shown

    AssetError(const std::string& file, const std::string& pointer, const std::string& msg)
        : std::runtime_error(excerpt(file, kMaxPart) + ": " +
                             (pointer.empty() ? std::string("/") : excerpt(pointer, kMaxPart)) +
                             ": " + excerpt(msg, 4 * kMaxPart)),
          file_(file),
          pointer_(pointer),
          message_(msg) {}
    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, pointer_, message_;
};

// A template: a dormant object tree that the scene copies on request.
struct TemplateRef {
    Ref<Object> root;
    std::string name;
    explicit operator bool() const { return bool(root); }
};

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
inline const char* const kAssetNameRule =
    "letters, digits, '_', '-' and '.' only, not starting with '.'";

// What a designer value may be beyond its kind: numbers within a range (for vectors,
// colours and lists: every element), strings that name an asset file. Checked when
// the field is read from a file; docs/components.md lists it.
struct FieldRule {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool aboveMin = false;       // `min` itself is refused
    bool assetName = false;      // see isAssetName
    const char* kind = nullptr;  // the kind the docs give, when not the type's ("colour")

    bool ranged() const { return std::isfinite(min) || std::isfinite(max); }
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

// A number as a designer writes it: 64, 0.5, 1000000.
inline std::string ruleNumber(double v) {
    if (std::trunc(v) == v && std::abs(v) < 1e15) return std::to_string(int64_t(v));
    char buf[64];
    const bool plain = std::abs(v) >= 1e-6 && std::abs(v) < 1e15;
    auto [end, ec] = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, v);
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

// Checks `j` (a number, or an array of them, nested) against the rule; `whole`
// words the message for whole-number fields.
template <class Reader>
void checkFieldRule(const FieldRule& rule, const Json& j, Reader& r, const std::string& p,
                    bool whole) {
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            checkFieldRule(rule, j[i], r, p + "/" + std::to_string(i), whole);
    } else if (j.is_number() && rule.ranged()) {
        const double d = j.get<double>();
        if (d < rule.min || d > rule.max || (rule.aboveMin && d <= rule.min))
            r.fail(p, std::string(whole ? "expected a whole number " : "expected a number ") +
                          rule.describe() + ", got " + ruleNumber(d));
    } else if (j.is_string() && rule.assetName && !isAssetName(j.get<std::string>())) {
        r.fail(p, std::string("bad asset name (") + kAssetNameRule + ")");
    }
}

// Old-to-new mapping used when a template is copied.
struct RefRemap {
    std::unordered_map<uint32_t, Object*> objects;
    std::unordered_map<uint32_t, Component*> components;
};

// Names of the values of an enum stored in scene files, by specialisation.
template <class E>
struct EnumNames;  // static const std::vector<std::pair<const char*, E>>& get();

template <class M, class Enable = void>
struct FieldCodec;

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

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Fields and operations of the base class come first.
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& b = B::staticType();
        info_.base = &b;
        info_.fields.insert(info_.fields.end(), b.fields.begin(), b.fields.end());
        return *this;
    }

    // A scene may hold at most one component of this type.
    TypeBuilder& onePerScene() {
        info_.onePerScene = true;
        return *this;
    }

    // Subsequent fields show under this heading.
    TypeBuilder& caption(std::string c) {
        caption_ = std::move(c);
        return *this;
    }

    template <class M>
    TypeBuilder& field(const std::string& name, M T::*member, FieldRule rule = {}) {
        FieldInfo f;
        f.name = name;
        f.typeName = rule.kind ? std::string(rule.kind) : FieldCodec<M>::typeName();
        if (rule.kind && FieldCodec<M>::typeName().rfind("list of ", 0) == 0)
            f.typeName = "list of " + f.typeName;
        f.rule = rule;
        f.caption = caption_;
        f.read = [member, rule](Component& c, const Json& j, FieldReader& r,
                                const std::string& ptr) {
            FieldCodec<M>::read(static_cast<T&>(c).*member, j, r, ptr);
            const std::string kind = FieldCodec<M>::typeName();
            checkFieldRule(rule, j, r, ptr,
                           kind == "whole number" || kind == "list of whole number");
        };
        f.write = [member](const Component& c) {
            return FieldCodec<M>::write(static_cast<const T&>(c).*member);
        };
        f.copy = [member](Component& d, const Component& s) {
            static_cast<T&>(d).*member = static_cast<const T&>(s).*member;
        };
        f.remap = [member](Component& c, const RefRemap& m) {
            FieldCodec<M>::remap(static_cast<T&>(c).*member, m);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // An operation callable by name (delayed calls, bindings).
    TypeBuilder& op(const std::string& name, void (T::*fn)()) {
        info_.ops[name] = {[fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); }, false};
        return *this;
    }
    // An operation with one argument, given by the binding.
    template <class A>
    TypeBuilder& op(const std::string& name, void (T::*fn)(A)) {
        info_.ops[name] = {[fn](Component& c, const Json& arg) {
                               (static_cast<T&>(c).*fn)(arg.get<std::decay_t<A>>());
                           },
                           true};
        return *this;
    }
    // A timed sequence started by name.
    TypeBuilder& routine(const std::string& name, Routine (T::*fn)()) {
        info_.routines[name] = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
        return *this;
    }

private:
    TypeInfo& info_;
    std::string caption_;
};

template <class T>
TypeInfo makeTypeInfo(const char* name) {
    TypeInfo info;
    info.name = name;
    if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::make_unique<T>(); };
    TypeBuilder<T> b(info);
    T::describe(b);
    return info;
}

// ---- codecs for the field types scene files hold ----

// True when `j` is a whole number (written 12 or 12.0) that M holds exactly.
template <class M>
bool holdsWholeNumber(const Json& j) {
    if (j.is_number_unsigned()) return std::in_range<M>(j.get<uint64_t>());
    if (j.is_number_integer()) return std::in_range<M>(j.get<int64_t>());
    if (!j.is_number_float()) return false;
    const double d = j.get<double>();
    using L = std::numeric_limits<M>;
    return std::trunc(d) == d && d >= double(L::min()) && d < double(L::max()) + 1.0;
}

// The double that prints as the float's shortest form (0.1f is written 0.1, not
// 0.10000000149011612), so written fields read as a designer typed them.
inline double shortestDouble(float v) {
    if (!std::isfinite(v)) return double(v);
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::strtod(std::string(buf, end).c_str(), nullptr) : double(v);
}

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_arithmetic_v<M> && !std::is_same_v<M, bool>>> {
    static std::string typeName() { return std::is_integral_v<M> ? "whole number" : "number"; }
    static void read(M& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_number()) r.fail(p, "expected a number");
        if constexpr (std::is_integral_v<M>) {
            // A value outside the field's range would wrap or be undefined: refuse it.
            using L = std::numeric_limits<M>;
            if (j.is_number_float() && std::trunc(j.get<double>()) != j.get<double>())
                r.fail(p, "expected a whole number");
            if (!holdsWholeNumber<M>(j))
                r.fail(p, "expected a whole number from " + std::to_string(L::min()) + " to " +
                              std::to_string(L::max()));
            v = j.is_number_float() ? M(j.get<double>()) : j.get<M>();
        } else {
            const double d = j.get<double>();
            if (std::abs(d) > double(std::numeric_limits<M>::max()))
                r.fail(p, "number out of range");
            v = M(d);
        }
    }
    static Json write(const M& v) {
        if constexpr (std::is_same_v<M, float>)
            return shortestDouble(v);
        else
            return v;
    }
    static void remap(M&, const RefRemap&) {}
};

template <>
struct FieldCodec<bool> {
    static std::string typeName() { return "flag"; }
    static void read(bool& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_boolean()) r.fail(p, "expected true or false");
        v = j.get<bool>();
    }
    static Json write(const bool& v) { return v; }
    static void remap(bool&, const RefRemap&) {}
};

template <>
struct FieldCodec<std::string> {
    static std::string typeName() { return "text"; }
    static void read(std::string& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_string()) r.fail(p, "expected a string");
        v = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
    static void remap(std::string&, const RefRemap&) {}
};

template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static std::string typeName() { return std::to_string(N) + "-vector"; }
    static void read(V& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_array() || j.size() != size_t(N))
            r.fail(p, "expected an array of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) {
            const Json& e = j[size_t(i)];
            if (!e.is_number()) r.fail(p + "/" + std::to_string(i), "expected a number");
            if (std::abs(e.get<double>()) > double(std::numeric_limits<float>::max()))
                r.fail(p + "/" + std::to_string(i), "number out of range");
            v[i] = float(e.get<double>());
        }
    }
    static Json write(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(shortestDouble(v[i]));
        return a;
    }
    static void remap(V&, const RefRemap&) {}
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string typeName() {
        std::string list;
        for (auto& [n, e] : EnumNames<E>::get())
            list += (list.empty() ? "" : ", ") + std::string(n);
        return "choice: " + list;
    }
    // Names match whatever their case ("x" or "X", "inoutsine" or "inOutSine").
    static bool sameName(const std::string& a, const char* b) {
        size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return i == a.size() && !b[i];
    }
    static void read(E& v, const Json& j, FieldReader& r, const std::string& p) {
        const auto& names = EnumNames<E>::get();
        if (j.is_string()) {
            for (auto& [n, e] : names)
                if (sameName(j.get<std::string>(), n)) {
                    v = e;
                    return;
                }
        } else if (j.is_number_integer() && holdsWholeNumber<int>(j)) {
            for (auto& [n, e] : names)
                if (j.get<int>() == int(e)) {
                    v = e;
                    return;
                }
        }
        std::string list;
        for (auto& [n, e] : names) list += (list.empty() ? "" : ", ") + std::string(n);
        r.fail(p, "expected one of: " + list);
    }
    static Json write(const E& v) {
        for (auto& [n, e] : EnumNames<E>::get())
            if (e == v) return n;
        return int(v);
    }
    static void remap(E&, const RefRemap&) {}
};

template <class X>
struct FieldCodec<std::vector<X>> {
    static std::string typeName() { return "list of " + FieldCodec<X>::typeName(); }
    static void read(std::vector<X>& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_array()) r.fail(p, "expected an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            FieldCodec<X>::read(v[i], j[i], r, p + "/" + std::to_string(i));
    }
    static Json write(const std::vector<X>& v) {
        Json a = Json::array();
        for (auto& x : v) a.push_back(FieldCodec<X>::write(x));
        return a;
    }
    static void remap(std::vector<X>& v, const RefRemap& m) {
        for (auto& x : v) FieldCodec<X>::remap(x, m);
    }
};

// Object and component references are written as object paths ("Player/head");
// a component reference takes the first component of its type on that object.
std::string objectPath(const Object& o);
Component* findComponentOfType(Object& o, const TypeInfo& t);

template <class T>
struct FieldCodec<Ref<T>> {
    static std::string typeName() {
        if constexpr (std::is_same_v<T, Object>)
            return "object reference";
        else
            return std::string("component reference (") + T::kKindName + ")";
    }
    static void read(Ref<T>& v, const Json& j, FieldReader& r, const std::string& p) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) r.fail(p, "expected an object path or null");
        r.resolveObject(p, j.get<std::string>(), [&v, &r, p](Object& o) {
            if constexpr (std::is_same_v<T, Object>) {
                v.reset(&o);
            } else {
                Component* c = findComponentOfType(o, T::staticType());
                if (!c) r.fail(p, std::string("object has no ") + T::kKindName);
                v.reset(static_cast<T*>(c));
            }
        });
    }
    static Json write(const Ref<T>& v) {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<T, Object>)
            return objectPath(*v.get());
        else
            return objectPath(v.get()->object());
    }
    static void remap(Ref<T>& v, const RefRemap& m) {
        T* t = v.get();
        if (!t) return;
        if constexpr (std::is_same_v<T, Object>) {
            auto it = m.objects.find(t->id());
            if (it != m.objects.end()) v.reset(it->second);
        } else {
            auto it = m.components.find(t->id());
            if (it != m.components.end()) v.reset(static_cast<T*>(it->second));
        }
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static std::string typeName() { return "template reference"; }
    static void read(TemplateRef& v, const Json& j, FieldReader& r, const std::string& p) {
        v = {};
        if (j.is_null()) return;
        if (!j.is_string()) r.fail(p, "expected a template name or null");
        v = r.loadTemplate(p, j.get<std::string>());
    }
    static Json write(const TemplateRef& v) { return v ? Json(v.name) : Json(nullptr); }
    static void remap(TemplateRef&, const RefRemap&) {}
};

}  // namespace eng

#define WS_COMPONENT_IMPL(T)                                            \
    const ::eng::TypeInfo& T::staticType() {                            \
        static const ::eng::TypeInfo info = ::eng::makeTypeInfo<T>(#T); \
        return info;                                                    \
    }

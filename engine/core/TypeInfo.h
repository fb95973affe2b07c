#pragma once
// Reflection of component classes: designer fields (read from scene files,
// copied with templates, shown by the inspector) and operations callable by
// name (delayed calls, sequences, bindings from asset files).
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

// A fault in an asset: names the file and the JSON pointer of the fault.
class AssetError : public std::runtime_error {
public:
    AssetError(const std::string& file, const std::string& pointer, const std::string& msg)
        : std::runtime_error(file + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " + msg),
          file_(file), pointer_(pointer), message_(msg) {}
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
    // The assets folder the file is read from (for fields that name asset files of
    // their own, such as curves); empty when there is none.
    virtual std::string assetsDir() const { return {}; }
};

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
    std::string typeName;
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

    // Subsequent fields show under this heading.
    TypeBuilder& caption(std::string c) {
        caption_ = std::move(c);
        return *this;
    }

    template <class M>
    TypeBuilder& field(const std::string& name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<M>::typeName();
        f.caption = caption_;
        f.read = [member](Component& c, const Json& j, FieldReader& r, const std::string& ptr) {
            FieldCodec<M>::read(static_cast<T&>(c).*member, j, r, ptr);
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
    static std::string typeName() { return std::is_integral_v<M> ? "int" : "float"; }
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
            if (std::abs(d) > double(std::numeric_limits<M>::max())) r.fail(p, "number out of range");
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
    static std::string typeName() { return "bool"; }
    static void read(bool& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_boolean()) r.fail(p, "expected true or false");
        v = j.get<bool>();
    }
    static Json write(const bool& v) { return v; }
    static void remap(bool&, const RefRemap&) {}
};

template <>
struct FieldCodec<std::string> {
    static std::string typeName() { return "string"; }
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
    static std::string typeName() { return "vec" + std::to_string(N); }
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
    static std::string typeName() { return "enum"; }
    static void read(E& v, const Json& j, FieldReader& r, const std::string& p) {
        const auto& names = EnumNames<E>::get();
        if (j.is_string()) {
            for (auto& [n, e] : names)
                if (j.get<std::string>() == n) {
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
            return "object";
        else
            return std::string("ref to ") + T::kKindName;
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
    static std::string typeName() { return "template"; }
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

/*
 * Turns field values into JSON and back, with one codec per kind of type, picked at compile time
 * by template specialization. Each codec offers the same four static functions, so the list codec
 * can call its element's codec without knowing the type. A read checks the JSON before converting
 * it and reports a bad value through the reader's fail, with `p` as the path of the field;
 * elements add their index, as in `p/2`. Object references go through the reader, which finds the
 * object and hands it to a callback. Remapping changes just the references to objects and
 * components.
 */
#pragma once
// How each field type is read from and written to scene files, copied and
// re-pointed when a template is copied.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Chars.h"
#include "engine/core/Math.h"
#include "engine/core/RefRemap.h"
#include "engine/core/Reflection.h"
#include "engine/core/TemplateRef.h"

namespace eng {

// True when `j` is a whole number (written 12 or 12.0) that M holds exactly.
template <class M>
bool holdsWholeNumber(const Json& j) {
    // The unsigned test comes first because the library counts unsigned values as integers too:
    // one above the int64_t maximum would turn negative in the signed branch and be judged
    // wrongly.
    if (j.is_number_unsigned()) return std::in_range<M>(j.get<uint64_t>());
    if (j.is_number_integer()) return std::in_range<M>(j.get<int64_t>());
    if (!j.is_number_float()) return false;
    const double d = j.get<double>();
    using L = std::numeric_limits<M>;
    // The upper bound is max + 1 with a strict less-than, because the largest 64-bit values have
    // no exact double. For uint8_t, 255.0 passes and 256.0 does not; for int64_t, double(max)
    // already rounds up to 2^63, which is still refused. NaN fails the trunc comparison and
    // infinity fails a bound.
    return std::trunc(d) == d && d >= double(L::min()) && d < double(L::max()) + 1.0;
}

// The double that prints as the float's shortest form (0.1f is written 0.1, not
// 0.10000000149011612), so written fields read as a designer typed them.
inline double shortestDouble(float v) {
    // Infinity and NaN have no shortest decimal form to parse back, so they are just widened.
    if (!std::isfinite(v)) return double(v);
    char buf[32];
    auto [end, ec] = eng::toChars(buf, buf + sizeof buf, v);
    // strtod needs a terminated string, and the characters up to `end` are copied into one to
    // provide it. If the formatting fails, the plain widened value is used.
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
            // A fraction is tested before the range so that its message fits: for a uint8_t field,
            // 12.5 gets "expected a whole number" while 300 gets the allowed range.
            if (j.is_number_float() && std::trunc(j.get<double>()) != j.get<double>())
                r.fail(p, "expected a whole number");
            if (!holdsWholeNumber<M>(j))
                r.fail(p, "expected a whole number from " + std::to_string(L::min()) + " to " +
                              std::to_string(L::max()));
            // A value written as 12.0 is converted from the double; the range check above has
            // already made sure that M can hold it.
            v = j.is_number_float() ? M(j.get<double>()) : j.get<M>();
        } else {
            const double d = j.get<double>();
            // The comparison is done in double, before narrowing, since converting a double beyond
            // the float range is undefined. A float field refuses 1e39 here.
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

// Shared by the 2, 3 and 4 component vectors, stored as plain arrays of exactly N numbers. A bad
// component is reported under its own index, so a wrong y of `p` shows up as `p/1`.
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
        // Each component takes the same short form as a single float, so 0.1f inside a vector is
        // also written as 0.1.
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

// Enums are stored by name, using the EnumNames table of the type. The table order matters when
// two names share a value: the first one listed is the one written.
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
        // Both strings must end together; otherwise "in" would match "inOutSine" as a prefix.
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
            // A number is accepted if it equals a listed value. The range test before this keeps
            // get<int>() from wrapping a large number onto a valid choice, and 2.0 is refused
            // because it is stored as a float.
            for (auto& [n, e] : names)
                if (j.get<int>() == int(e)) {
                    v = e;
                    return;
                }
        }
        // Reached by an unknown name, an unlisted number and any other kind of JSON alike, so one
        // message listing the choices covers them all.
        std::string list;
        for (auto& [n, e] : names) list += (list.empty() ? "" : ", ") + std::string(n);
        r.fail(p, "expected one of: " + list);
    }
    static Json write(const E& v) {
        for (auto& [n, e] : EnumNames<E>::get())
            if (e == v) return n;
        // A value without a name is written as its number instead of being lost.
        return int(v);
    }
    static void remap(E&, const RefRemap&) {}
};

template <class X>
struct FieldCodec<std::vector<X>> {
    static std::string typeName() { return "list of " + FieldCodec<X>::typeName(); }
    static void read(std::vector<X>& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_array()) r.fail(p, "expected an array");
        // Clearing before resizing gives each element a fresh default value, so nothing from the
        // old list shows through. The list gets its full size before any element is read, which
        // keeps the addresses of the elements fixed while reference codecs hold on to them.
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

// A reference is stored as the path of an object, also when it points at a component; the field's
// type T then tells which component to look for on that object.
template <class T>
struct FieldCodec<Ref<T>> {
    static std::string typeName() {
        if constexpr (std::is_same_v<T, Object>)
            return "object reference";
        else
            return std::string("component reference (") + T::kKindName + ")";
    }
    static void read(Ref<T>& v, const Json& j, FieldReader& r, const std::string& p) {
        // Emptied first, so the field holds no earlier target if the JSON is null or the object is
        // not found.
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) r.fail(p, "expected an object path or null");
        // The callback copies `p` but keeps `v` and `r` by reference: whenever it runs, the field
        // must still be at the same address and the reader must still exist.
        r.resolveObject(p, j.get<std::string>(), [&v, &r, p](Object& o) {
            if constexpr (std::is_same_v<T, Object>) {
                (void)r;  // used by the other branch only
                v.reset(&o);
            } else {
                // The static_cast below relies on this lookup returning only a component that is a
                // T.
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
    // Looks the current target up by id among the copied objects or components. A target that is
    // in the map is swapped for its copy; one that is not stays as it is, so references leading
    // out of the template still point at the same thing.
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
    // Only the name is written; reading it back goes through loadTemplate again.
    static Json write(const TemplateRef& v) { return v ? Json(v.name) : Json(nullptr); }
    static void remap(TemplateRef&, const RefRemap&) {}
};

}  // namespace eng

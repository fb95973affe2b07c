#pragma once
// Describing a component class: what its .cpp includes to list fields,
// operations and sequences in `describe` and to define WS_COMPONENT_IMPL.
// Headers that only declare a component need engine/core/Component.h.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/AssetError.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Reflection.h"
#include "engine/core/TemplateRef.h"

namespace eng {

// Checks `j` (a number, or an array of them, nested; or a name) against the rule;
// `whole` words the message for whole-number fields.
inline void checkFieldRule(const FieldRule& rule, const Json& j, FieldReader& r,
                           const std::string& p, bool whole) {
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            checkFieldRule(rule, j[i], r, p + "/" + std::to_string(i), whole);
    } else if (j.is_number() && rule.ranged()) {
        const double d = j.get<double>();
        if (d < rule.min || d > rule.max || (rule.aboveMin && d <= rule.min) ||
            (rule.whole && std::trunc(d) != d))
            r.fail(p, std::string(whole || rule.whole ? "expected a whole number "
                                                      : "expected a number ") +
                          rule.describe() + ", got " + ruleNumber(d));
    } else if (j.is_string() && rule.assetName && !isAssetName(j.get<std::string>())) {
        r.fail(p, std::string("bad asset name (") + kAssetNameRule + ")");
    }
}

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
    if constexpr (!std::is_abstract_v<T>)
        info.create = []() -> std::unique_ptr<Component> {
            auto c = std::make_unique<T>();
            c->template useHooksOf<T>();
            return c;
        };
    TypeBuilder<T> b(info);
    T::describe(b);
    return info;
}

}  // namespace eng

#define WS_COMPONENT_IMPL(T)                                            \
    const ::eng::TypeInfo& T::staticType() {                            \
        static const ::eng::TypeInfo info = ::eng::makeTypeInfo<T>(#T); \
        return info;                                                    \
    }

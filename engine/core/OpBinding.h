#pragma once
// A binding from an asset file: an operation of a component of the scene, called
// by name with at most one argument. Buttons, level-start calls and trigger
// volumes hold lists of them.
//
//   {"target": "Canvas/NestPanel", "component": "UIController", "op": "ShowNest", "arg": false}
//
// `target` is an object path, `component` a component type on it (or a base type
// of one), `op` one of that type's operations; `arg` is the argument of a
// one-argument operation and may be left out for one without. The loader checks
// the target, the component and the operation when the scene loads.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace eng {

struct OpBinding {
    Ref<Object> target;
    std::string component;
    std::string op;
    Json arg;  // null: none
};

// The first component on `o` of the type named `typeName` or derived from it.
Component* findComponentNamed(Object& o, std::string_view typeName);

// Calls the binding's operation. A target that is gone, or one that has lost its
// component, throws MissingReference; an argument that does not fit the operation
// (or an operation the type lacks) returns false and calls nothing.
bool callBinding(const OpBinding& b);

// Calls every binding of `list` in order (a copy: a call may change the list),
// each guarded on its own so that one missing reference does not stop the rest.
// Returns how many were skipped for an argument that did not fit.
int callBindings(const Component& owner, const std::vector<OpBinding>& list);

template <>
struct FieldCodec<OpBinding> {
    static std::string typeName() { return "binding"; }
    static void read(OpBinding& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_object()) r.fail(p, "expected an object with target, component and op");
        for (auto& [k, val] : j.items())
            if (k != "target" && k != "component" && k != "op" && k != "arg")
                r.fail(p + "/" + k, "unknown key (expected target, component, op or arg)");
        for (const char* k : {"target", "component", "op"}) {
            if (!j.contains(k)) r.fail(p, std::string("missing \"") + k + "\"");
            if (!j[k].is_string()) r.fail(p + "/" + k, "expected a string");
        }
        v = OpBinding{};
        v.component = j["component"].get<std::string>();
        v.op = j["op"].get<std::string>();
        v.arg = j.contains("arg") ? j["arg"] : Json();
        const std::string path = j["target"].get<std::string>();
        r.resolveObject(p + "/target", path, [&v, &r, p, path](Object& o) {
            Component* c = findComponentNamed(o, v.component);
            if (!c) r.fail(p + "/component", "object \"" + path + "\" has no " + v.component);
            if (!c->type().op(v.op))
                r.fail(p + "/op", v.component + " has no operation \"" + v.op + "\"");
            v.target.reset(&o);
        });
    }
    static Json write(const OpBinding& v) {
        Json j = {{"target", FieldCodec<Ref<Object>>::write(v.target)},
                  {"component", v.component},
                  {"op", v.op}};
        if (!v.arg.is_null()) j["arg"] = v.arg;
        return j;
    }
    static void remap(OpBinding& v, const RefRemap& m) {
        FieldCodec<Ref<Object>>::remap(v.target, m);
    }
};

}  // namespace eng

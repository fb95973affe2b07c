#pragma once
// A clickable element. Clicks run the designer's bindings (operations called by
// name on components of the scene), then the listeners added in code.
//
// In scene files `onClick` is a list of bindings:
//   "onClick": [{"target": "Canvas/NestPanel", "component": "UIController",
//                "op": "ShowNest", "arg": false}]
// `target` is an object path, `component` a component type on it (or a base type
// of one), `op` one of that type's operations; `arg` is the argument of a
// one-argument operation and may be left out for one without.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/ui/PointerHandler.h"

namespace eng {

struct ButtonBinding {
    Ref<Object> target;
    std::string component;
    std::string op;
    Json arg;  // null: none
};

// The first component on `o` of the type named `typeName` or derived from it.
Component* findComponentNamed(Object& o, std::string_view typeName);

template <>
struct FieldCodec<ButtonBinding> {
    static std::string typeName() { return "button binding"; }
    static void read(ButtonBinding& v, const Json& j, FieldReader& r, const std::string& p) {
        if (!j.is_object()) r.fail(p, "expected an object with target, component and op");
        for (auto& [k, val] : j.items())
            if (k != "target" && k != "component" && k != "op" && k != "arg")
                r.fail(p + "/" + k, "unknown key (expected target, component, op or arg)");
        for (const char* k : {"target", "component", "op"}) {
            if (!j.contains(k)) r.fail(p, std::string("missing \"") + k + "\"");
            if (!j[k].is_string()) r.fail(p + "/" + k, "expected a string");
        }
        v = ButtonBinding{};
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
    static Json write(const ButtonBinding& v) {
        Json j = {{"target", FieldCodec<Ref<Object>>::write(v.target)},
                  {"component", v.component},
                  {"op", v.op}};
        if (!v.arg.is_null()) j["arg"] = v.arg;
        return j;
    }
    static void remap(ButtonBinding& v, const RefRemap& m) {
        FieldCodec<Ref<Object>>::remap(v.target, m);
    }
};

class Button : public Component, public PointerHandler {
    WS_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<ButtonBinding> onClick;

    // Returns an id for removeListener.
    int addListener(std::function<void()> f);
    void removeListener(int id);
    void removeAllListeners();

    // What a click does: when interactable and live, every binding, then every
    // listener. A binding whose target is gone counts as a missing reference; one
    // whose argument does not fit its operation is skipped and counted.
    void click();
    bool pressed() const { return pressed_; }
    int failedBindings() const { return failedBindings_; }

    unsigned pointerEvents() const override { return kPointerPress | kPointerClick; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    void onDisable() override { pressed_ = false; }

private:
    void run(const ButtonBinding& b);
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
    int failedBindings_ = 0;
    bool pressed_ = false;
};

}  // namespace eng

#pragma once
// A clickable element. Clicks run the designer's bindings (operations called by
// name on components of the scene, see OpBinding.h), then the listeners added in
// code. In scene files `onClick` is a list of bindings:
//   "onClick": [{"target": "Canvas/NestPanel", "component": "UIController",
//                "op": "ShowNest", "arg": false}]
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/OpBinding.h"
#include "engine/ui/PointerHandler.h"

namespace eng {

using ButtonBinding = OpBinding;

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
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
    int failedBindings_ = 0;
    bool pressed_ = false;
};

}  // namespace eng

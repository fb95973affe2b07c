#pragma once
// Calls the level's assets make without code: operations bound by name (see
// OpBinding.h) that run when the level starts or when something enters or leaves
// a trigger volume.
//
//   {"type": "StartBindings", "onStart": [{"target": ".", "component": "Bouncing", "op":
//   "Animation"}]}
//   {"type": "TriggerBindings", "tag": "Player",
//    "onEnter": [{"target": "Gameplay", "component": "Gameplay", "op": "OnNestShowSuccess", "arg":
//    true}], "onLeave": [{"target": "Gameplay", "component": "Gameplay", "op": "OnNestShowSuccess",
//    "arg": false}]}
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/OpBinding.h"

namespace eng {

// Runs its bindings once, on its first frame: when the level starts for objects
// that are shown then, or when its object is first shown.
class StartBindings : public Component {
    WS_COMPONENT(StartBindings)
public:
    std::vector<OpBinding> onStart;
    int failedBindings() const { return failed_; }
    void onFirstFrame() override;

private:
    int failed_ = 0;
};

// Runs `onEnter` when an object tagged `tag` (any object when empty) enters a
// trigger volume on this object, `onLeave` when it leaves. Put it beside a
// collider with isTrigger.
class TriggerBindings : public Component {
    WS_COMPONENT(TriggerBindings)
public:
    std::string tag = "Player";
    std::vector<OpBinding> onEnter;
    std::vector<OpBinding> onLeave;
    int failedBindings() const { return failed_; }

    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

private:
    bool counts(Collider& other) const;
    int failed_ = 0;
};

}  // namespace eng

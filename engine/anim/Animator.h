#pragma once
// Animation parameters and states of a model.
//
// Parameters are named floats, ints, bools and triggers; one never set reads as
// 0 / false. A trigger stays set until a transition uses it or resetTrigger().
// With a `controller` (the name of `<assets>/animators/<name>.json`, read when the
// animator is created, the assets folder taken from AssetPaths; with no folder
// set nothing is read), the animator runs its states: once per frame, after the
// after-frame step, the state's normalized time advances by the frame's game
// time × speed ÷ state length, then the transitions are checked: those from
// "any" first, then those from the current state, in file order; the first whose
// conditions all hold fires (at most one a frame) and consumes its triggers.
// A satisfied transition from "any" to the state already playing only consumes
// its triggers, unless it is marked "restart".
//
// Entering a state (by a transition or play) runs its enter events at once; its
// timed events run in update() when the normalized time passes their mark (see
// AnimatorController.h). The default state entered at creation runs no events.
//
// Without a controller, play(name) sets the state (and pose) by name alone.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"

namespace eng {

class Animator : public Component {
    WS_COMPONENT(Animator)
public:
    std::string controller;
    float speed = 1.0f;  // playback speed of every state

    void setFloat(const std::string& name, float v) { *floats_.slot(name) = v; }
    float getFloat(const std::string& name) const;
    void setInt(const std::string& name, int v) { *ints_.slot(name) = v; }
    int getInt(const std::string& name) const;
    void setBool(const std::string& name, bool v) { *bools_.slot(name) = v; }
    bool getBool(const std::string& name) const;
    // Where a parameter's value lives, for a reader that asks every frame: it
    // keeps the pointer instead of looking the name up. A parameter never set
    // is made here, reading 0 / false as before. Good while the animator lives
    // (parameters are never removed).
    const float* floatSlot(const std::string& name) { return floats_.slot(name); }
    const bool* boolSlot(const std::string& name) { return bools_.slot(name); }
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name) {
        if (bool* t = triggers_.find(name)) *t = false;
    }
    bool getTrigger(const std::string& name) const {
        const bool* t = triggers_.find(name);
        return t && *t;
    }
    // How many times setTrigger(name) was called (for tests and traces).
    int triggerCount(const std::string& name) const;

    // Switches to the state at once (normalized time 0). With a controller an
    // unknown name changes nothing and returns false.
    bool play(const std::string& stateName);
    const std::string& currentState() const { return state_; }
    const std::string& currentPose() const { return pose_; }
    // Cycles played in the current state (1.5 = half-way through the second).
    float normalizedTime() const { return normalizedTime_; }
    // 0..1 within the cycle; a state that does not loop holds at 1.
    float phase() const;
    const AnimatorController* controllerAsset() const { return asset_.get(); }
    // Times a state was entered (by a transition or play), for tests.
    int stateChanges() const { return stateChanges_; }

    // One frame of `dt` seconds: advance, then check transitions. The animator
    // system calls it; tests may too.
    void update(float dt);

    void onCreate() override;
    void onEnable() override;

private:
    // `slots`: where the values of t's conditions live (see conditionSlots_).
    bool holds(const AnimTransition& t, const void* const* slots) const;
    void findConditionSlots();
    void enter(int index, bool runEvents = true);
    // Calls the named operation on the receivers (see AnimatorController.h).
    void fire(const std::string& op);

    std::shared_ptr<const AnimatorController> asset_;
    // Parameters of one kind: their values side by side (read every frame by the
    // transitions), found by name through the map. A new one is added at the end
    // of the deque, which leaves every value already there in place.
    template <class V>
    struct Params {
        std::unordered_map<std::string, V*> at;
        std::deque<V> values;
        V* slot(const std::string& name) {
            auto [it, made] = at.try_emplace(name, nullptr);
            if (made) it->second = &values.emplace_back();
            return it->second;
        }
        V* find(const std::string& name) const {
            auto it = at.find(name);
            return it == at.end() ? nullptr : it->second;
        }
    };
    Params<float> floats_;
    Params<int> ints_;
    Params<bool> bools_;
    Params<bool> triggers_;  // set ones read true
    // For each transition of the controller in order, where each condition's
    // parameter lives (they are never removed), so the transitions checked
    // every frame look no name up; transitionSlots_[i] is transition i's first.
    std::vector<void*> conditionSlots_;
    std::vector<uint32_t> transitionSlots_;
    std::unordered_map<std::string, int> triggerCounts_;
    int stateIndex_ = -1;
    std::string state_;
    std::string pose_;
    float normalizedTime_ = 0.0f;
    int stateChanges_ = 0;
};

// Updates the scene's live animators once per frame, after the after-frame steps,
// so every parameter set during the frame is seen.
class AnimatorSystem : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::animators;
    explicit AnimatorSystem(Scene& scene) : scene_(scene) {}
    void add(Animator& a);
    void afterFrame() override;

private:
    Scene& scene_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace eng

/*
 * Runs a controller's states for one component and steps the registered components once per frame.
 * onCreate loads the shared controller, enters its default state and turns condition parameters
 * into value pointers; onEnable hands the component to the scene's AnimatorSystem, whose
 * afterFrame calls update. update advances normalized time, fires the events it passed, then takes
 * at most one transition through enter. Those pointers must exist before the first update that has
 * a controller, because the transition checks read values only through them.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/AssetPaths.h"
#include "engine/core/MissingReference.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace eng {

void Animator::describe(TypeBuilder<Animator>& b) {
    b.field("controller", &Animator::controller, eng::assetNameRule());
    b.field("speed", &Animator::speed, eng::inRange(0, 100));
}
WS_COMPONENT_IMPL(Animator)

void Animator::onCreate() {
    scene().system<AnimatorSystem>();
    const std::string& dir = engine().service<AssetPaths>().dir;
    if (!controller.empty() && !dir.empty()) {
        const std::string path =
            dir + (dir.back() == '/' ? "" : "/") + "animators/" + controller + ".json";
        // An error with an empty pointer, which includes a fault at the document root, is rethrown
        // with the controller and object names added. One that points inside the file passes
        // unchanged.
        try {
            asset_ = engine().service<AnimatorControllers>().get(path);
        } catch (const AssetError& e) {
            // A file that is missing (or no file) says who asked for it.
            if (e.file() != path || !e.pointer().empty()) throw;
            throw AssetError(e.file(), e.pointer(),
                             e.message() + " (the controller '" + controller +
                                 "' of the Animator on '" + objectPath(object()) + "')");
        }
        enter(asset_->defaultState, false);
        stateChanges_ = 0;  // the default state is where it starts, not a change
        findConditionSlots();
    }
}

// Flattens the conditions of all transitions into one list. Transitions with 2, 0 and 1 conditions
// give transitionSlots_ {0, 2, 2} and three pointers. slot() creates a parameter that was never
// set, so no pointer stays null.
void Animator::findConditionSlots() {
    using K = AnimCondition::Kind;
    conditionSlots_.clear();
    transitionSlots_.clear();
    for (const AnimTransition& t : asset_->transitions) {
        transitionSlots_.push_back(uint32_t(conditionSlots_.size()));
        for (const AnimCondition& c : t.conditions) {
            void* slot = nullptr;
            switch (c.kind) {
                case K::Trigger:
                    slot = triggers_.slot(c.parameter);
                    break;
                case K::Bool:
                    slot = bools_.slot(c.parameter);
                    break;
                case K::FloatGreater:
                case K::FloatLess:
                    slot = floats_.slot(c.parameter);
                    break;
                case K::IntEquals:
                case K::IntGreater:
                case K::IntLess:
                    slot = ints_.slot(c.parameter);
                    break;
            }
            conditionSlots_.push_back(slot);
        }
    }
}

void Animator::onEnable() {
    scene().system<AnimatorSystem>().add(*this);
}

// Reads through find, so asking for a name never set does not create the parameter.
float Animator::getFloat(const std::string& name) const {
    const float* v = floats_.find(name);
    return v ? *v : 0.0f;
}

int Animator::getInt(const std::string& name) const {
    const int* v = ints_.find(name);
    return v ? *v : 0;
}

bool Animator::getBool(const std::string& name) const {
    const bool* v = bools_.find(name);
    return v && *v;
}

// The count is kept apart from the flag: neither resetTrigger nor a transition that uses the
// trigger lowers it.
void Animator::setTrigger(const std::string& name) {
    *triggers_.slot(name) = true;
    ++triggerCounts_[name];
}

int Animator::triggerCount(const std::string& name) const {
    auto it = triggerCounts_.find(name);
    return it == triggerCounts_.end() ? 0 : it->second;
}

// State, pose and time are all set before the events run, so a receiver that calls play() has the
// last word. The remaining enter events of this state still fire after such a switch.
void Animator::enter(int index, bool runEvents) {
    stateIndex_ = index;
    const AnimState& s = asset_->states[size_t(index)];
    state_ = s.name;
    pose_ = s.pose;
    normalizedTime_ = 0.0f;
    ++stateChanges_;
    if (!runEvents) return;
    // By index and by copy of the name: a receiver may make this animator enter
    // another state, which must not pull the list away under the loop.
    const auto* asset = asset_.get();
    for (size_t i = 0; i < asset->states[size_t(index)].events.size(); ++i) {
        const AnimEvent e = asset->states[size_t(index)].events[i];
        if (e.at <= 0) fire(e.call);
    }
}

void Animator::fire(const std::string& op) {
    for (Object* o = &object(); o; o = o->parent()) {
        bool found = false;
        // Components added by a receiver are not called this time.
        const size_t n = o->components().size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = o->components()[i].get();
            // Destroyed components and operations that take an argument do not count as receivers,
            // so an object with nothing else sends the search on to its parent.
            if (c->destroyed()) continue;
            const Operation* fn = c->type().op(op);
            if (!fn || fn->takesArgument) continue;
            found = true;
            (*fn)(*c, Json());
        }
        if (found) return;
    }
    throw MissingReference("missing reference (animation event \"" + op + "\" of \"" +
                           object().name + "\": no component has that operation)");
}

// With a controller this goes through enter, so enter events have run by the time it returns, and
// playing the current state restarts it. Without one, any name is accepted.
bool Animator::play(const std::string& stateName) {
    if (asset_) {
        const int i = asset_->stateIndex(stateName);
        if (i < 0) return false;
        enter(i);
        return true;
    }
    state_ = pose_ = stateName;
    normalizedTime_ = 0.0f;
    ++stateChanges_;
    return true;
}

float Animator::phase() const {
    const bool loop = !asset_ || stateIndex_ < 0 || asset_->states[size_t(stateIndex_)].loop;
    if (!loop) return std::min(normalizedTime_, 1.0f);
    return normalizedTime_ - std::floor(normalizedTime_);
}

// slots[i] must point to a value of the type that condition i's kind implies, as the casts cannot
// check it. The small tolerance lets a time that rounding left just under the exit time count as
// reached. In a looping state the exit time stays satisfied in later cycles too.
bool Animator::holds(const AnimTransition& t, const void* const* slots) const {
    if (t.exitTime >= 0 && normalizedTime_ + 1e-6f < t.exitTime) return false;
    using K = AnimCondition::Kind;
    for (size_t i = 0; i < t.conditions.size(); ++i) {
        const AnimCondition& c = t.conditions[i];
        const void* v = slots[i];
        bool ok = false;
        switch (c.kind) {
            case K::Trigger:
                ok = *static_cast<const bool*>(v);
                break;
            case K::Bool:
                ok = *static_cast<const bool*>(v) == c.flag;
                break;
            case K::FloatGreater:
                ok = *static_cast<const float*>(v) > c.number;
                break;
            case K::FloatLess:
                ok = *static_cast<const float*>(v) < c.number;
                break;
            case K::IntEquals:
                ok = *static_cast<const int*>(v) == c.integer;
                break;
            case K::IntGreater:
                ok = *static_cast<const int*>(v) > c.integer;
                break;
            case K::IntLess:
                ok = *static_cast<const int*>(v) < c.integer;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::update(float dt) {
    float length = 1.0f, stateSpeed = 1.0f;
    if (asset_ && stateIndex_ >= 0) {
        length = asset_->states[size_t(stateIndex_)].length;
        stateSpeed = asset_->states[size_t(stateIndex_)].speed;
    }
    const float before = normalizedTime_;
    // With dt 0.5, speed 1, state speed 1.2 and length 1.5 the time grows by 0.4. The controller
    // reader rejects lengths of 0 or less, so the division is defined.
    normalizedTime_ += dt * speed * stateSpeed / length;
    if (!asset_) return;

    // Timed events whose mark was passed in this step (each cycle when looping).
    const int current = stateIndex_;
    const AnimState& st = asset_->states[size_t(current)];
    for (size_t i = 0; i < st.events.size() && stateIndex_ == current; ++i) {
        const AnimEvent& e = st.events[i];  // the controller is shared and never changes
        // Marks at 0 belong to enter, so a looping state does not repeat them each cycle.
        if (e.at <= 0) continue;
        // For a looping mark at 0.9, a step from 0.8 to 1.0 compares floor(0.1) = 0 with
        // floor(-0.1) = -1 and passes; a step over several cycles still fires once. The second
        // test matters for marks above 1: from 0.4 to 0.6 with a mark at 1.5 the floors differ,
        // but the mark is not reached yet.
        bool passed;
        if (st.loop) {
            // Some whole number of cycles k with before < at + k <= now.
            passed = std::floor(normalizedTime_ - e.at) > std::floor(before - e.at) &&
                     normalizedTime_ >= e.at;
        } else {
            passed = before < e.at && normalizedTime_ >= e.at;
        }
        if (passed) fire(e.call);
    }
    if (stateIndex_ != current) return;  // a receiver switched the state

    const AnimTransition* fired = nullptr;
    // Slots are found by transition index, so the index is kept along with the pointer.
    size_t firedAt = 0;
    const std::vector<AnimTransition>& ts = asset_->transitions;
    for (int pass = 0; pass < 2 && !fired; ++pass)
        for (size_t i = 0; i < ts.size(); ++i) {
            const AnimTransition& t = ts[i];
            const bool candidate =
                pass == 0 ? t.from == AnimTransition::kAny : t.from == stateIndex_;
            if (candidate && holds(t, conditionSlots_.data() + transitionSlots_[i])) {
                fired = &t;
                firedAt = i;
                break;
            }
        }
    if (!fired) return;
    // Triggers are cleared before enter runs, so one that an enter event sets again survives for
    // the next frame. Triggers of transitions that did not fire stay set.
    for (size_t i = 0; i < fired->conditions.size(); ++i)
        if (fired->conditions[i].kind == AnimCondition::Kind::Trigger)
            *static_cast<bool*>(conditionSlots_[transitionSlots_[firedAt] + i]) = false;
    if (fired->to == stateIndex_ && fired->from == AnimTransition::kAny && !fired->restart) return;
    enter(fired->to);
}

// Enabling may happen repeatedly; the search keeps one entry per animator, so none is advanced
// twice in a frame.
void AnimatorSystem::add(Animator& a) {
    for (auto& r : animators_)
        if (r.get() == &a) return;
    animators_.push_back(Ref<Animator>(&a));
}

void AnimatorSystem::afterFrame() {
    // Only dead or destroyed animators leave the list. One that is merely not live stays and is
    // skipped below, ready to resume.
    std::erase_if(animators_,
                  [](const Ref<Animator>& r) { return !r.get() || r.get()->destroyed(); });
    const float dt = scene_.engine().time().frameDeltaTime;
    // By index: an update never adds animators, but keep it safe against it.
    for (size_t i = 0; i < animators_.size(); ++i)
        if (Animator* a = animators_[i].get(); a && a->isLive())
            scene_.guarded(a, [&] { a->update(dt); });
}

}  // namespace eng

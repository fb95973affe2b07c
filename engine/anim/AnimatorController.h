#pragma once
// Animator controller assets: states (each with a pose name for the procedural
// poses), a default state and transitions on parameters. One JSON file per
// controller, `<assets>/animators/<name>.json`:
//
//   {
//     "defaultState": "idle",                       // optional: the first state
//     "states": [
//       {"name": "idle", "pose": "idle", "length": 1.5},   // pose: default the name;
//       {"name": "walk", "pose": "walk", "speed": 1.2},    // length (s, default 1),
//       {"name": "jump", "pose": "jump", "loop": false,    // speed (default 1), loop
//        "events": [{"call": "Land", "at": 0.9}]}          // animation events
//     ],
//     "transitions": [                                // checked in this order
//       {"from": "any",  "to": "jump", "conditions": [{"trigger": "jump"}]},
//       {"from": "idle", "to": "walk", "conditions": [{"float": "walk", "greater": 0.1}]},
//       {"from": "walk", "to": "idle", "conditions": [{"float": "walk", "less": 0.1}]},
//       {"from": "jump", "to": "idle", "exitTime": 1.0}
//     ]
//   }
//
// Conditions: {"trigger": p}, {"bool": p, "value": true|false},
// {"float": p, "greater": x} / {"float": p, "less": x},
// {"int": p, "equals"|"greater"|"less": n}. A transition needs conditions, an
// exitTime (normalized time in the source state), or both; all must hold.
// "restart": true lets a transition from "any" restart the state already playing.
//
// Animation events: a state's "events" call a named operation (one without an
// argument, registered in the component's describe()) when the state is entered
// ("at" left out, or 0) or when its normalized time passes the mark "at" (every
// cycle for a looping state, once for one that does not loop). The receivers are
// the components of the first object, from the animator's own object up through
// its parents, that have an operation of that name; every such component there is
// called. An event that finds no receiver is a missing reference: it ends that
// animator's update for the frame, and the game goes on.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace eng {

struct AnimCondition {
    enum class Kind : uint8_t {
        Trigger,
        Bool,
        FloatGreater,
        FloatLess,
        IntEquals,
        IntGreater,
        IntLess
    };
    Kind kind = Kind::Trigger;
    std::string parameter;
    bool flag = false;    // Bool
    float number = 0.0f;  // Float*
    int integer = 0;      // Int*
};

struct AnimTransition {
    static constexpr int kAny = -1;
    int from = kAny;  // state index or kAny
    int to = 0;
    std::vector<AnimCondition> conditions;
    float exitTime = -1.0f;  // < 0: none
    bool restart = false;
};

struct AnimEvent {
    std::string call;  // operation name
    float at = 0.0f;   // normalized time; 0: on entering the state
};

struct AnimState {
    std::string name;
    std::string pose;
    float length = 1.0f;  // seconds of one cycle at speed 1
    float speed = 1.0f;
    bool loop = true;
    std::vector<AnimEvent> events;
};

class AnimatorController {
public:
    // Checks everything; faults throw AssetError(file, JSON pointer, message).
    static AnimatorController fromJson(const Json& j, const std::string& file);
    static AnimatorController parse(const std::string& text, const std::string& file);
    static AnimatorController load(const std::string& path);

    int stateIndex(std::string_view name) const;  // -1 when unknown

    std::string file;
    std::vector<AnimState> states;
    int defaultState = 0;
    std::vector<AnimTransition> transitions;
};

// Controllers read once per engine and shared by every animator that names them.
class AnimatorControllers : public EngineService {
public:
    explicit AnimatorControllers(Engine&) {}
    std::shared_ptr<const AnimatorController> get(const std::string& path);
    void clear() { cache_.clear(); }

private:
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache_;
};

}  // namespace eng

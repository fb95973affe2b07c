/*
 * Turns controller JSON into a checked AnimatorController and caches the result by path. load
 * reads the text, parse makes JSON of it, and fromJson gives that to a reader that works from the
 * root down to single conditions. The first fault throws, so a partly built controller is never
 * returned. States are read before the default state and the transitions, because those name
 * states and are stored as indexes into the finished list.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/AssetFile.h"
#include "engine/core/FieldCodec.h"

namespace eng {

namespace {

// Each reading method takes a value together with its JSON pointer, such as /states/2/length, and
// extends the pointer as it goes deeper, so a fault names its exact place.
class ControllerReader {
public:
    explicit ControllerReader(const std::string& file) : file_(file) {}

    [[noreturn]] void fail(const std::string& ptr, const std::string& msg) const {
        throw AssetError(file_, ptr, msg);
    }

    // Without this check a misspelt optional key would silently leave its default in force:
    // "lenght" would give a state the length 1.
    void onlyKeys(const Json& j, const std::string& ptr,
                  std::initializer_list<const char*> keys) const {
        for (auto& [k, v] : j.items()) {
            bool known = false;
            for (const char* a : keys) known = known || k == a;
            if (!known) {
                std::string list;
                for (const char* a : keys) list += (list.empty() ? "" : ", ") + std::string(a);
                fail(jsonPointer(ptr, k), "unknown key (expected " + list + ")");
            }
        }
    }
    // Empty text is refused here, so state, pose, parameter and operation names are never empty.
    std::string string(const Json& j, const std::string& ptr) const {
        if (!j.is_string() || j.get<std::string>().empty())
            fail(ptr, "expected a non-empty string");
        return j.get<std::string>();
    }
    // The range is checked as a double, before narrowing: 1e39 is a valid double but lies beyond
    // the largest float.
    float number(const Json& j, const std::string& ptr) const {
        if (!j.is_number()) fail(ptr, "expected a number");
        if (std::abs(j.get<double>()) > double(std::numeric_limits<float>::max()))
            fail(ptr, "number out of range");
        return j.get<float>();
    }
    // The check comes first because get<int>() alone would convert 2.5 to 2 without complaint.
    int integer(const Json& j, const std::string& ptr) const {
        if (!holdsWholeNumber<int>(j))
            fail(ptr, "expected a whole number from -2147483648 to 2147483647");
        return j.get<int>();
    }
    bool boolean(const Json& j, const std::string& ptr) const {
        if (!j.is_boolean()) fail(ptr, "expected true or false");
        return j.get<bool>();
    }

    AnimatorController read(const Json& j) {
        AnimatorController c;
        c.file = file_;
        if (!j.is_object()) fail("", "expected an object with states and transitions");
        onlyKeys(j, "", {"defaultState", "states", "transitions"});
        if (!j.contains("states")) fail("", "missing \"states\"");
        const Json& states = j["states"];
        if (!states.is_array() || states.empty())
            fail("/states", "expected a non-empty array of states");
        // state() receives the controller as built so far, which is how it sees earlier names.
        // With idle, walk, idle the third entry fails at /states/2/name.
        for (size_t i = 0; i < states.size(); ++i)
            c.states.push_back(state(c, states[i], "/states/" + std::to_string(i)));
        // When the key is left out, defaultState keeps its initial 0. That index is valid because
        // an empty state list was refused above.
        if (j.contains("defaultState")) {
            const std::string name = string(j["defaultState"], "/defaultState");
            c.defaultState = c.stateIndex(name);
            if (c.defaultState < 0) fail("/defaultState", "unknown state \"" + name + "\"");
        }
        if (j.contains("transitions")) {
            const Json& ts = j["transitions"];
            if (!ts.is_array()) fail("/transitions", "expected an array of transitions");
            for (size_t i = 0; i < ts.size(); ++i)
                c.transitions.push_back(transition(c, ts[i], "/transitions/" + std::to_string(i)));
        }
        return c;
    }

private:
    AnimState state(const AnimatorController& c, const Json& j, const std::string& p) const {
        if (!j.is_object()) fail(p, "expected a state object");
        onlyKeys(j, p, {"name", "pose", "length", "speed", "loop", "events"});
        AnimState s;
        if (!j.contains("name")) fail(p, "missing \"name\"");
        s.name = string(j["name"], p + "/name");
        // Unique names keep the lookup from name to index unambiguous for transitions and play().
        if (c.stateIndex(s.name) >= 0)
            fail(p + "/name", "state \"" + s.name + "\" is declared twice");
        s.pose = j.contains("pose") ? string(j["pose"], p + "/pose") : s.name;
        if (j.contains("length")) {
            s.length = number(j["length"], p + "/length");
            // Animator::update divides by the length, so 0 must not get through.
            if (s.length <= 0) fail(p + "/length", "expected a length above 0");
        }
        // Any sign is accepted: 0 holds the normalized time still, and a negative speed runs it
        // backwards.
        if (j.contains("speed")) s.speed = number(j["speed"], p + "/speed");
        if (j.contains("loop")) s.loop = boolean(j["loop"], p + "/loop");
        if (j.contains("events")) {
            const Json& es = j["events"];
            if (!es.is_array()) fail(p + "/events", "expected an array of events");
            for (size_t i = 0; i < es.size(); ++i)
                s.events.push_back(event(es[i], p + "/events/" + std::to_string(i)));
        }
        return s;
    }

    // Only the form of the event is checked; whether a component has the operation is found out
    // when it fires. A mark above 1 is allowed: in a looping state 1.5 first fires half-way
    // through the second cycle, then once per cycle.
    AnimEvent event(const Json& j, const std::string& p) const {
        if (!j.is_object()) fail(p, "expected an event object");
        onlyKeys(j, p, {"call", "at"});
        AnimEvent e;
        if (!j.contains("call")) fail(p, "missing \"call\"");
        e.call = string(j["call"], p + "/call");
        if (j.contains("at")) {
            e.at = number(j["at"], p + "/at");
            if (e.at < 0) fail(p + "/at", "expected a normalized time, 0 or more");
        }
        return e;
    }

    int stateRef(const AnimatorController& c, const Json& j, const std::string& p,
                 bool allowAny) const {
        const std::string name = string(j, p);
        // This test comes before the name lookup, so as a source "any" means every state, even if
        // a state has that name. As a target it is looked up like other names.
        if (allowAny && name == "any") return AnimTransition::kAny;
        const int i = c.stateIndex(name);
        if (i < 0) fail(p, "unknown state \"" + name + "\"");
        return i;
    }

    AnimTransition transition(const AnimatorController& c, const Json& j,
                              const std::string& p) const {
        if (!j.is_object()) fail(p, "expected a transition object");
        onlyKeys(j, p, {"from", "to", "conditions", "exitTime", "restart"});
        AnimTransition t;
        if (!j.contains("from")) fail(p, "missing \"from\"");
        if (!j.contains("to")) fail(p, "missing \"to\"");
        t.from = stateRef(c, j["from"], p + "/from", true);
        t.to = stateRef(c, j["to"], p + "/to", false);
        if (j.contains("exitTime")) {
            t.exitTime = number(j["exitTime"], p + "/exitTime");
            // A negative value stands for "no exit time" in AnimTransition, so the file may not
            // supply one.
            if (t.exitTime < 0) fail(p + "/exitTime", "expected a normalized time, 0 or more");
        }
        // Accepted with any source, but update() consults it only for transitions from "any"; one
        // from a named state to itself restarts the state regardless.
        if (j.contains("restart")) t.restart = boolean(j["restart"], p + "/restart");
        if (j.contains("conditions")) {
            const Json& cs = j["conditions"];
            if (!cs.is_array()) fail(p + "/conditions", "expected an array of conditions");
            for (size_t i = 0; i < cs.size(); ++i)
                t.conditions.push_back(condition(cs[i], p + "/conditions/" + std::to_string(i)));
        }
        // With neither, holds() would find nothing to refuse and the transition would fire at the
        // first check.
        if (t.conditions.empty() && t.exitTime < 0)
            fail(p, "a transition needs conditions or an exitTime");
        return t;
    }

    // The first of trigger, bool, float and int that is present picks the kind, and onlyKeys then
    // refuses a second one: a condition with both "trigger" and "bool" fails at its "bool" key.
    AnimCondition condition(const Json& j, const std::string& p) const {
        using K = AnimCondition::Kind;
        if (!j.is_object()) fail(p, "expected a condition object");
        AnimCondition c;
        if (j.contains("trigger")) {
            onlyKeys(j, p, {"trigger"});
            c.kind = K::Trigger;
            c.parameter = string(j["trigger"], p + "/trigger");
        } else if (j.contains("bool")) {
            onlyKeys(j, p, {"bool", "value"});
            c.kind = K::Bool;
            c.parameter = string(j["bool"], p + "/bool");
            if (!j.contains("value")) fail(p, "missing \"value\"");
            c.flag = boolean(j["value"], p + "/value");
        } else if (j.contains("float")) {
            onlyKeys(j, p, {"float", "greater", "less"});
            c.parameter = string(j["float"], p + "/float");
            // The two tests are equal when both keys are present or both are missing, so one
            // comparison catches either fault.
            if (j.contains("greater") == j.contains("less"))
                fail(p, "a float condition needs exactly one of \"greater\" or \"less\"");
            c.kind = j.contains("greater") ? K::FloatGreater : K::FloatLess;
            const char* key = j.contains("greater") ? "greater" : "less";
            c.number = number(j[key], p + "/" + key);
        } else if (j.contains("int")) {
            onlyKeys(j, p, {"int", "equals", "greater", "less"});
            c.parameter = string(j["int"], p + "/int");
            // Counting the keys catches none as well as several: "equals" with "less" gives 2 and
            // is refused.
            const int n =
                int(j.contains("equals")) + int(j.contains("greater")) + int(j.contains("less"));
            if (n != 1)
                fail(p,
                     "an int condition needs exactly one of \"equals\", \"greater\" or \"less\"");
            // Key and kind are chosen by the same tests in the same order, so the number read
            // belongs to the comparison stored.
            const char* key = j.contains("equals")    ? "equals"
                              : j.contains("greater") ? "greater"
                                                      : "less";
            c.kind = j.contains("equals")    ? K::IntEquals
                     : j.contains("greater") ? K::IntGreater
                                             : K::IntLess;
            c.integer = integer(j[key], p + "/" + key);
        } else {
            fail(p, "expected a condition on a \"trigger\", \"bool\", \"float\" or \"int\"");
        }
        return c;
    }

    std::string file_;
};

}  // namespace

// A linear search, used while reading and by play(). Transitions hold indexes, so the per-frame
// checks do not come through here.
int AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

AnimatorController AnimatorController::fromJson(const Json& j, const std::string& file) {
    return ControllerReader(file).read(j);
}

AnimatorController AnimatorController::parse(const std::string& text, const std::string& file) {
    return fromJson(parseJsonText(text, file), file);
}

// The path doubles as the file name in errors; Animator::onCreate compares the two to recognise a
// failure of the file it asked for.
AnimatorController AnimatorController::load(const std::string& path) {
    return parse(readAssetText(path), path);
}

// The exact path text is the key, so two spellings of one path are loaded separately. Animators
// hold their own share, so clear() does not take a controller away from them.
std::shared_ptr<const AnimatorController> AnimatorControllers::get(const std::string& path) {
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    // A failed load throws before anything is stored, so the next request for that path tries
    // again.
    auto c = std::make_shared<const AnimatorController>(AnimatorController::load(path));
    cache_[path] = c;
    return c;
}

}  // namespace eng

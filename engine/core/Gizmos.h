#pragma once
// Scene-view drawings that components add in onDrawGizmos; the debug overlay
// draws them in the window, tests can read them back.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace eng {

class Gizmos {
public:
    struct Line {
        Vec3 a, b;
        Color color;
    };
    Color color{1, 1, 0, 1};
    void line(Vec3 a, Vec3 b) { lines_.push_back({a, b, color}); }
    void wireSphere(Vec3 c, float r, int segments = 16);
    void wireCube(Vec3 c, Vec3 size);
    // A sphere drawn filled: recorded as a sphere and drawn as dense rings.
    struct Sphere {
        Vec3 center;
        float radius;
        Color color;
    };
    void solidSphere(Vec3 c, float r);
    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Sphere>& spheres() const { return spheres_; }
    void clear() {
        lines_.clear();
        spheres_.clear();
    }

private:
    std::vector<Line> lines_;
    std::vector<Sphere> spheres_;
};

// Named on/off switches for kinds of gizmos, shared by every component of a kind
// for the whole run; the debug overlay shows one checkbox per switch.
class GizmoSwitches : public EngineService {
public:
    explicit GizmoSwitches(Engine&) {}
    struct Switch {
        std::string name;
        bool on;
    };
    // The switch of that name, made with `initial` the first time it is asked for.
    // The reference stays valid for the engine's life.
    bool& flag(std::string_view name, bool initial = true) {
        for (Switch& s : switches_)
            if (s.name == name) return s.on;
        switches_.push_back({std::string(name), initial});
        return switches_.back().on;
    }
    std::deque<Switch>& all() { return switches_; }

private:
    std::deque<Switch> switches_;  // deque: references survive new switches
};

}  // namespace eng

#pragma once
// Scene-view drawings that components add in onDrawGizmos; the debug overlay
// draws them in the window, tests can read them back.
#include <vector>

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
    const std::vector<Line>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

}  // namespace eng

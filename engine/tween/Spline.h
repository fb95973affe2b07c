#pragma once
// A uniform Catmull-Rom curve (tension 0.5) through a list of points, walked at
// constant pace by arc length.
//
// With n >= 4 points the curve has n - 3 sections and runs from point 1 to
// point n - 2; the first and last points only shape the ends. Section i, for
// s in [0, 1], is
//   C(s) = 0.5 * (2 P1 + (P2 - P0) s + (2 P0 - 5 P1 + 4 P2 - P3) s^2
//                 + (3 P1 - P0 - 3 P2 + P3) s^3)        with Pk = points[i + k].
// The arc length comes from dense sampling (kSamplesPerSection chords per
// section) kept in a table; a distance maps to a curve parameter by binary
// search in the table and linear interpolation between samples.
//
// Fewer than 4 points cannot shape a Catmull-Rom curve; the spline then is the
// straight polyline through the points given (two points: a straight line;
// one point: that point, length 0; none: the origin, length 0).
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Spline {
public:
    static constexpr int kSamplesPerSection = 128;

    Spline() = default;
    explicit Spline(std::vector<Vec3> points) { setPoints(std::move(points)); }
    // Replaces the points and rebuilds the length table (reuses its storage).
    void setPoints(std::vector<Vec3> points);

    const std::vector<Vec3>& points() const { return points_; }
    bool isCurve() const { return points_.size() >= 4; }
    float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    Vec3 start() const { return pointAtDistance(0.0f); }
    Vec3 end() const { return pointAtDistance(length()); }

    // The point `distance` along the curve from its start. Outside [0, length]
    // it continues straight along the end tangents, so overshooting easings
    // overshoot the ends instead of stopping dead.
    Vec3 pointAtDistance(float distance) const;
    // Constant pace: fraction 0.5 is half way along the length.
    Vec3 pointAtFraction(float fraction) const { return pointAtDistance(fraction * length()); }
    // Unit direction of travel at `distance` (clamped to the curve); zero when
    // the curve has no direction there (a single point).
    Vec3 tangentAtDistance(float distance) const;
    Vec3 tangentAtFraction(float fraction) const { return tangentAtDistance(fraction * length()); }

    // The curve at parameter u in [0, sections] (section index + local s).
    Vec3 evaluate(float u) const;

private:
    int sections() const;
    Vec3 derivative(float u) const;
    float parameterAt(float distance) const;

    std::vector<Vec3> points_;
    // lengths_[k]: arc length from the start to parameter k / kSamplesPerSection.
    std::vector<float> lengths_;
};

}  // namespace eng

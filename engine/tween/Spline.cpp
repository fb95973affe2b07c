/*
 * Walks a curve by distance through a table of summed chord lengths. setPoints() fills the table
 * by sampling evaluate() at even parameter steps. Queries by distance go through parameterAt(),
 * which turns the distance back into a parameter for evaluate() or derivative(). Changing the
 * points without rebuilding the table would make the two disagree.
 */
#include "engine/tween/Spline.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Chords per section: dense for the curve, exact for straight pieces.
int samplesPer(size_t pointCount) {
    // The table's step: setPoints() and parameterAt() must both use this value, or distances map
    // to the wrong parameters.
    return pointCount >= 4 ? Spline::kSamplesPerSection : 1;
}
}  // namespace

// Five points give 2 curved sections, three points give 2 straight ones, and a single point gives
// none.
int Spline::sections() const {
    const size_t n = points_.size();
    if (n >= 4) return int(n) - 3;
    return n >= 2 ? int(n) - 1 : 0;
}

void Spline::setPoints(std::vector<Vec3> points) {
    // Must come first, since sections() and evaluate() read the new points.
    points_ = std::move(points);
    lengths_.clear();
    const int per = samplesPer(points_.size());
    const int samples = sections() * per;
    lengths_.reserve(size_t(samples) + 1);
    lengths_.push_back(0.0f);
    // Summed in double so that many short chords don't pile up rounding error.
    double total = 0.0;
    Vec3 prev = evaluate(0.0f);
    for (int k = 1; k <= samples; ++k) {
        const Vec3 p = evaluate(float(k) / float(per));
        total += double(glm::length(p - prev));
        lengths_.push_back(float(total));
        prev = p;
    }
}

Vec3 Spline::evaluate(float u) const {
    const size_t n = points_.size();
    if (n == 0) return Vec3(0.0f);
    if (n == 1) return points_[0];
    const int count = sections();
    // Written as a negation so that NaN also lands on the start instead of reaching the int
    // conversion below.
    if (!(u > 0.0f)) return n >= 4 ? points_[1] : points_[0];
    if (u >= float(count)) return n >= 4 ? points_[n - 2] : points_[n - 1];
    const int i = std::min(int(u), count - 1);
    const float s = u - float(i);
    if (n < 4) return glm::mix(points_[i], points_[i + 1], s);
    const Vec3 p0 = points_[i], p1 = points_[i + 1], p2 = points_[i + 2], p3 = points_[i + 3];
    const Vec3 a = 2.0f * p1;
    const Vec3 b = p2 - p0;
    const Vec3 c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    const Vec3 d = 3.0f * p1 - p0 - 3.0f * p2 + p3;
    // At s = 0 this gives p1 and at s = 1 it gives p2, so neighbouring sections meet.
    return 0.5f * (a + s * (b + s * (c + s * d)));
}

Vec3 Spline::derivative(float u) const {
    const size_t n = points_.size();
    const int count = sections();
    if (count == 0) return Vec3(0.0f);
    // At the very end u equals count, so the last section is used with s = 1.
    const int i = std::clamp(int(std::floor(u)), 0, count - 1);
    const float s = std::clamp(u - float(i), 0.0f, 1.0f);
    if (n < 4) return points_[i + 1] - points_[i];
    const Vec3 p0 = points_[i], p1 = points_[i + 1], p2 = points_[i + 2], p3 = points_[i + 3];
    const Vec3 b = p2 - p0;
    const Vec3 c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    const Vec3 d = 3.0f * p1 - p0 - 3.0f * p2 + p3;
    return 0.5f * (b + s * (2.0f * c + s * 3.0f * d));
}

float Spline::parameterAt(float distance) const {
    const float total = length();
    if (lengths_.size() < 2 || !(distance > 0.0f)) return 0.0f;
    if (distance >= total) return float(sections());
    // First sample at or beyond the distance; the chord before it holds it.
    const auto it = std::lower_bound(lengths_.begin() + 1, lengths_.end(), distance);
    // The entry before k is below the distance and entry k is not. With straight pieces of 3 and 5
    // the table is 0, 3, 8; distance 5 gives k = 2, f = 0.4 and parameter 1.4.
    const size_t k = size_t(it - lengths_.begin());
    const float a = lengths_[k - 1], b = lengths_[k];
    const float f = b > a ? (distance - a) / (b - a) : 0.0f;
    return (float(k - 1) + f) / float(samplesPer(points_.size()));
}

Vec3 Spline::pointAtDistance(float distance) const {
    const float total = length();
    // The tangent has unit length, so the distance past an end is kept: 10 on a curve of length 8
    // lands 2 beyond the end.
    if (distance < 0.0f) return evaluate(0.0f) + tangentAtDistance(0.0f) * distance;
    if (distance > total) {
        return evaluate(float(sections())) + tangentAtDistance(total) * (distance - total);
    }
    return evaluate(parameterAt(distance));
}

Vec3 Spline::tangentAtDistance(float distance) const {
    const float total = length();
    if (!(total > 0.0f)) return Vec3(0.0f);
    const float d = distance > 0.0f ? std::min(distance, total) : 0.0f;  // NaN: the start
    Vec3 t = normalizeOrZero(derivative(parameterAt(d)));
    if (t != Vec3(0.0f)) return t;
    // A cusp or repeated points stop the curve for an instant: take the
    // direction across a short stretch around the spot instead.
    const float h = std::max(total * 1e-3f, 1e-4f);
    // Clamping both samples makes the stretch one-sided at the ends. With a length of 10 it
    // reaches 0.01 each way.
    return normalizeOrZero(evaluate(parameterAt(std::min(d + h, total))) -
                           evaluate(parameterAt(std::max(d - h, 0.0f))));
}

}  // namespace eng

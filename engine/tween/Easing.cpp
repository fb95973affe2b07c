/*
 * Each easing is split into a curve family and a direction, so ease() needs only two table lookups
 * and one call. It turns the enum value into an index into kShapes, which gives the row and column
 * of the function in kCurves. The curves compute in double and expect progress already limited to
 * [0, 1], which ease() sees to before the call. Their results are not limited afterwards, so the
 * back curves can leave that range.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

using Curve = double (*)(double);

double linear(double t) {
    return t;
}

double inSine(double t) {
    return 1.0 - std::cos(t * kPi / 2.0);
}
double outSine(double t) {
    return std::sin(t * kPi / 2.0);
}
double inOutSine(double t) {
    return -(std::cos(kPi * t) - 1.0) / 2.0;
}

double inQuad(double t) {
    return t * t;
}
double outQuad(double t) {
    return 1.0 - (1.0 - t) * (1.0 - t);
}
double inOutQuad(double t) {
    return t < 0.5 ? 2.0 * t * t : 1.0 - (-2.0 * t + 2.0) * (-2.0 * t + 2.0) / 2.0;
}

double inBack(double t) {
    return (kBack + 1.0) * t * t * t - kBack * t * t;
}
double outBack(double t) {
    const double u = t - 1.0;
    return 1.0 + (kBack + 1.0) * u * u * u + kBack * u * u;
}
// Runs on a doubled time scale and halves the result. The larger constant makes up for the
// halving: the dip is still about -0.1, as at t = 0.25, where u = 0.5.
double inOutBack(double t) {
    const double c = kBackInOut;
    if (t < 0.5) {
        const double u = 2.0 * t;
        return u * u * ((c + 1.0) * u - c) / 2.0;
    }
    const double u = 2.0 * t - 2.0;
    return (u * u * ((c + 1.0) * u + c) + 2.0) / 2.0;
}

// A sine of angular frequency w, held at full height up to its first crest and
// then faded by (1 - u)^n (1 + n u), which has zero slope at both ends.
double spring(double t, double w, int n) {
    // The crest must come before t = 1, so w has to exceed pi / 2, or the division below breaks
    // down. For shake at t = 0.5, u is about 0.46, the sine is -1 and the fade 0.56, giving about
    // -0.56.
    if (t <= 0.0 || t >= 1.0) return 0.0;
    const double crest = kPi / (2.0 * w);
    const double u = std::max(0.0, (t - crest) / (1.0 - crest));
    return std::sin(w * t) * std::pow(1.0 - u, n) * (1.0 + n * u);
}
double punch(double t) {
    return spring(t, 5.0 * kPi, 4);
}
double shake(double t) {
    return spring(t, 7.0 * kPi, 2);
}

// These values index kCurves directly, so their order must match its rows and columns; the last
// enumerator of each is the table's size.
enum Direction { In, Out, InOut, kDirections };
enum Family { FLinear, FSine, FQuad, FBack, FPunch, FShake, kFamilies };

// The one table of curves: a family and a direction. Linear and the springy
// curves look the same in every direction.
constexpr Curve kCurves[kFamilies][kDirections] = {
    {linear, linear, linear},     {inSine, outSine, inOutSine}, {inQuad, outQuad, inOutQuad},
    {inBack, outBack, inOutBack}, {punch, punch, punch},        {shake, shake, shake},
};

struct Shape {
    Family family;
    Direction direction;
};
// Indexed by Ease.
constexpr Shape kShapes[] = {
    {FLinear, In},  {FSine, In}, {FSine, Out}, {FSine, InOut}, {FQuad, In},  {FQuad, Out},
    {FQuad, InOut}, {FBack, In}, {FBack, Out}, {FBack, InOut}, {FPunch, In}, {FShake, In},
};
// Checks the count only, not the order, and relies on Shake staying the last Ease.
static_assert(sizeof(kShapes) / sizeof(kShapes[0]) == size_t(Ease::Shake) + 1);

}  // namespace

float ease(Ease e, float t) {
    const size_t i = size_t(e);
    // A negative value becomes a huge size_t, so this one test covers both ends; unknown easings
    // run as linear.
    if (i >= sizeof(kShapes) / sizeof(kShapes[0])) return std::clamp(t, 0.0f, 1.0f);
    const Shape s = kShapes[i];
    // NaN progress counts as the start.
    const double x = t >= 0.0f ? std::min(double(t), 1.0) : 0.0;
    return float(kCurves[s.family][s.direction](x));
}

bool endsAtStart(Ease e) {
    return e == Ease::Punch || e == Ease::Shake;
}

const std::vector<std::pair<const char*, Ease>>& EnumNames<Ease>::get() {
    static const std::vector<std::pair<const char*, Ease>> names = {
        {"linear", Ease::Linear},       {"inSine", Ease::InSine}, {"outSine", Ease::OutSine},
        {"inOutSine", Ease::InOutSine}, {"inQuad", Ease::InQuad}, {"outQuad", Ease::OutQuad},
        {"inOutQuad", Ease::InOutQuad}, {"inBack", Ease::InBack}, {"outBack", Ease::OutBack},
        {"inOutBack", Ease::InOutBack}, {"punch", Ease::Punch},   {"shake", Ease::Shake},
    };
    return names;
}

}  // namespace eng

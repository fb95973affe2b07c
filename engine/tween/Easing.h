#pragma once
// Easing curves: map a tween's progress t in [0, 1] to eased progress, the
// fraction of the way from the start value to the target.
//
// The curves, for t in [0, 1]:
//   inSine = 1 - cos(t pi/2), outSine = sin(t pi/2), inOutSine = (1 - cos(pi t)) / 2
//   inQuad = t^2, outQuad = 1 - (1 - t)^2,
//   inOutQuad = 2 t^2 below t = 1/2, else 1 - (2 - 2t)^2 / 2
//   inBack = (s + 1) t^3 - s t^2, outBack = 1 + (s + 1) (t - 1)^3 + s (t - 1)^2
//   with the overshoot s = 1.70158; inOutBack is inBack on the first half and
//   outBack on the second, each squeezed into its half, with s = 1.70158 * 1.525.
// Every curve is 0 at t = 0; all but the two springy ones are 1 at t = 1.
//
// The springy curves are pulses that settle back where they started, so a
// tween with them ends at its start value:
//   spring(t; w, n) = sin(w t) * e(u),
//   u = max(0, (t - t1) / (1 - t1)), t1 = pi / (2 w) (the first crest),
//   e(u) = (1 - u)^n (1 + n u)   (1 until the first crest, then a smooth fade
//                                 with zero slope at both ends of the fade)
//   punch(t) = spring(t; 5 pi, 4): rises to exactly 1 at t = 0.1, then rings
//              down fast (about -0.69 at t = 0.3, +0.26 at t = 0.5);
//   shake(t) = spring(t; 7 pi, 2): three and a half swings of about +-1 that
//              fade out (1 at t = 1/14, about -0.94 at t = 3/14). The odd
//              frequency keeps short loops visible: a 0.1 s play sampled at
//              30, 60 or 120 frames a second never lands on zeros only.
// Both are 0 at t = 0 and t = 1 and never leave [-1, 1].
#include <utility>
#include <vector>

#include "engine/core/Reflection.h"

namespace eng {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InBack,
    OutBack,
    InOutBack,
    Punch,
    Shake,
};

// Eased progress for progress t; t is clamped to [0, 1] first.
float ease(Ease e, float t);

// True for the curves that end where they started (punch, shake).
bool endsAtStart(Ease e);

template <>
struct EnumNames<Ease> {
    static const std::vector<std::pair<const char*, Ease>>& get();
};

}  // namespace eng

/*
 * Holds a number within bounds and turns pointer positions into values. Presses and drags go
 * through fromPointer() to setValue(), which clamps, stores and tells the listeners; the bound
 * setters take the same path. The normalized value and step counts are worked out from the fields
 * on each call.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeInfo.h"

namespace eng {

void Slider::describe(TypeBuilder<Slider>& b) {
    b.base<Graphic>();
    b.field("minValue", &Slider::minValue);
    b.field("maxValue", &Slider::maxValue);
    b.field("value", &Slider::value);
    b.field("wholeNumbers", &Slider::wholeNumbers);
    b.field("interactable", &Slider::interactable);
    b.field("fillColor", &Slider::fillColor, eng::colourRule());
    b.field("showSteps", &Slider::showSteps);
}
WS_COMPONENT_IMPL(Slider)

Slider::Slider() {
    color = Color(0.15f, 0.16f, 0.22f, 1.0f);
}

void Slider::onCreate() {
    Graphic::onCreate();
    // Assigned directly, so listeners do not hear this first correction.
    value = clamped(value);
}

float Slider::clamped(float v) const {
    if (wholeNumbers) v = std::round(v);
    // std::clamp needs its low bound not above its high one, hence the max.
    return std::clamp(v, minValue, std::max(minValue, maxValue));
}

void Slider::setValue(float v) {
    const float next = clamped(v);
    // Also ends the recursion when a listener sets the same value again.
    if (next == value) return;
    value = next;
    // A copy, since a listener may call addListener() and so reallocate the vector during the
    // loop.
    auto listeners = listeners_;
    for (auto& f : listeners) scene().guarded(this, [&] { f(value); });
}

void Slider::setMinValue(float v) {
    minValue = v;
    setValue(value);
}

void Slider::setMaxValue(float v) {
    maxValue = v;
    setValue(value);
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    return range > 0 ? std::clamp((value - minValue) / range, 0.0f, 1.0f) : 0.0f;
}

int Slider::stepCount() const {
    if (!showSteps) return 0;
    const float range = std::round(maxValue - minValue);
    // Bounds 0 and 5 give 5 steps; 0 and 33 exceed the limit and give 0.
    return range >= 1 && range <= float(kMaxSteps) ? int(range) : 0;
}

int Slider::filledSteps() const {
    const int n = stepCount();
    // The small addition makes up for float error: 2.99995 above the minimum counts as 3 steps,
    // not 2.
    return n > 0 ? std::clamp(int(std::floor(value - minValue + 1e-4f)), 0, n) : 0;
}

void Slider::fromPointer(Vec2 p) {
    if (!interactable) return;
    const Rect r = screenRect();
    if (r.size.x <= 0) return;
    // For a bar starting at x = 100 and 200 wide, a pointer at 150 gives 0.25, which with bounds 0
    // and 8 sets 2.
    const float t = std::clamp((p.x - r.min.x) / r.size.x, 0.0f, 1.0f);
    setValue(minValue + t * (maxValue - minValue));
}

}  // namespace eng

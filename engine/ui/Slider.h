#pragma once
// A value between minValue and maxValue, drawn as a bar (its colour) with a fill
// (fillColor) up to the value. When interactable, pressing or dragging on it sets
// the value from the pointer's horizontal position.
#include <functional>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace eng {

class Slider : public Graphic, public PointerHandler {
    WS_COMPONENT(Slider)
public:
    Slider();
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    Color fillColor{0.35f, 0.8f, 0.45f, 1.0f};
    // Drawn as separate steps, one per whole unit between the bounds (an upgrade
    // row's levels), instead of one bar.
    bool showSteps = false;

    // Clamped to min..max (rounded when wholeNumbers); listeners hear a change.
    void setValue(float v);
    // Changing a bound keeps the value within the bounds (max below min reads as min).
    void setMinValue(float v);
    void setMaxValue(float v);
    // 0..1 along the bar; 0 when the bounds are equal.
    float normalizedValue() const;
    // Steps drawn: the whole units between the bounds when showSteps is set and
    // there are 1 to kMaxSteps of them; 0 draws a plain bar.
    static constexpr int kMaxSteps = 32;
    int stepCount() const;
    // Steps drawn filled: the value's whole units above minValue.
    int filledSteps() const;
    void addListener(std::function<void(float)> f) { listeners_.push_back(std::move(f)); }

    unsigned pointerEvents() const override { return kPointerPress | kPointerDrag; }
    void onPointerDown(const PointerEvent& e) override { fromPointer(e.position); }
    void onDrag(const PointerEvent& e) override { fromPointer(e.position); }
    void onCreate() override;

private:
    float clamped(float v) const;
    void fromPointer(Vec2 p);
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace eng

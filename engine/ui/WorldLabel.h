#pragma once
// A text shown on screen at a point of the 3D world: the target object's world
// position plus an offset (the renderer projects it with the main camera). With no
// target (or once the target is destroyed) the label follows its own object. The
// text's size is `fontSize` times its object's scale, so a scale tween pops it in
// and out.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace eng {

class WorldLabel : public Component {
    WS_COMPONENT(WorldLabel)
public:
    Ref<Object> target;
    Vec3 offset{0.0f, 1.0f, 0.0f};  // world units
    std::string text;
    float fontSize = 20.0f;  // pixels
    Color color{1.0f, 1.0f, 1.0f, 1.0f};

    Vec3 worldPosition() const;
    // The object's scale as one number (the mean of its x and y scale).
    float scaleFactor() const;
    // fontSize times scaleFactor(); 0 for a panel scaled away.
    float scaledFontSize() const { return fontSize * scaleFactor(); }
    void setText(std::string t) { text = std::move(t); }
    // Live, its target (if any) shown, and not scaled away.
    bool shown() const;
};

}  // namespace eng

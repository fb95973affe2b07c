#pragma once
// A flat image shown on screen at a point of the 3D world, facing the camera like
// a world label: a round or rectangular backing with a part of it filled (a build
// progress ring, a bar). Its on-screen size is `size` pixels times its object's
// scale, so a scale tween pops it in and out; a hidden object hides it.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace eng {

class WorldImage : public Component {
    WS_COMPONENT(WorldImage)
public:
    Ref<Object> target;             // followed when set; the image's own object otherwise
    Vec3 offset{0.0f, 1.0f, 0.0f};  // world units
    Vec2 size{48.0f, 48.0f};        // pixels at scale one
    Color color{1.0f};              // the filled part
    Color backColor{0.0f, 0.0f, 0.0f, 0.35f};  // the unfilled part
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Radial;
    ImageShape shape = ImageShape::Circle;
    // Circles: draw a ring this thick (pixels at scale one) instead of a disc; 0: a disc.
    float ringWidth = 0.0f;

    float fill() const;  // fillAmount clamped to 0..1
    void setFillAmount(float f) { fillAmount = f; }
    Vec3 worldPosition() const;
    // The object's scale as one number (the mean of its x and y scale).
    float scaleFactor() const;
    bool shown() const;
};

}  // namespace eng

#pragma once
// Drawn UI elements: images (with fill amount and shape), panels and text labels.
// A graphic sits on an object with a RectTransform under a Canvas; the renderer
// draws the shown ones in UiSystem::drawOrder() and the UI system hit-tests those
// with raycastTarget.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Graphic : public Component {
    WS_ABSTRACT_COMPONENT(Graphic)
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The element's rectangle in pixels; empty without a RectTransform.
    Rect screenRect() const;
    // Live: enabled on a shown object. Transparency does not matter: a clear
    // image still catches the pointer, like a joystick's touch area.
    bool shown() const { return isLive(); }
    // Whether `p` (screen pixels) is on the element.
    virtual bool hit(Vec2 p) const { return screenRect().contains(p); }

    void onCreate() override;
};

enum class FillMethod : uint8_t { Horizontal, Vertical, Radial };
enum class ImageShape : uint8_t { Rect, Rounded, Circle };
template <>
struct EnumNames<FillMethod> {
    static const std::vector<std::pair<const char*, FillMethod>>& get() {
        static const std::vector<std::pair<const char*, FillMethod>> v{
            {"horizontal", FillMethod::Horizontal},
            {"vertical", FillMethod::Vertical},
            {"radial", FillMethod::Radial}};
        return v;
    }
};
template <>
struct EnumNames<ImageShape> {
    static const std::vector<std::pair<const char*, ImageShape>>& get() {
        static const std::vector<std::pair<const char*, ImageShape>> v{
            {"rect", ImageShape::Rect},
            {"rounded", ImageShape::Rounded},
            {"circle", ImageShape::Circle}};
        return v;
    }
};

// A flat-coloured shape. fillAmount shows a part of it: from the left
// (horizontal), from the bottom (vertical) or clockwise from the top (radial).
class Image : public Graphic {
    WS_COMPONENT(Image)
public:
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    ImageShape shape = ImageShape::Rect;
    float cornerRadius = 8.0f;  // rounded shape, in the element's units

    // fillAmount clamped to 0..1.
    float fill() const;
    void setFillAmount(float f);
    // A circle only takes the pointer inside its ellipse.
    bool hit(Vec2 p) const override;
};

// An image preset as a background panel: dark, translucent, rounded.
class Panel : public Image {
    WS_COMPONENT(Panel)
public:
    Panel();
};

enum class TextAlignment : uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};
template <>
struct EnumNames<TextAlignment> {
    static const std::vector<std::pair<const char*, TextAlignment>>& get() {
        static const std::vector<std::pair<const char*, TextAlignment>> v{
            {"topLeft", TextAlignment::TopLeft},        {"top", TextAlignment::Top},
            {"topRight", TextAlignment::TopRight},      {"left", TextAlignment::Left},
            {"center", TextAlignment::Center},          {"right", TextAlignment::Right},
            {"bottomLeft", TextAlignment::BottomLeft},  {"bottom", TextAlignment::Bottom},
            {"bottomRight", TextAlignment::BottomRight}};
        return v;
    }
};

// A text label, laid out inside its rectangle. Text does not take the pointer
// unless raycastTarget is set.
class Text : public Graphic {
    WS_COMPONENT(Text)
public:
    Text();
    std::string text;
    float fontSize = 24.0f;  // in the element's units
    TextAlignment alignment = TextAlignment::Center;
    // Breaks lines between words so that each fits the element's width.
    bool wrap = false;
    // Draws the text smaller than fontSize when it would not fit the element's
    // rectangle (after wrapping), never larger.
    bool shrinkToFit = false;

    void setText(std::string t) { text = std::move(t); }
};

}  // namespace eng

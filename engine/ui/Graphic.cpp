/*
 * Registers the fields of the drawn UI elements and answers where they are and whether a point
 * hits them. Rectangles come from the RectTransform on the same object, and Image narrows its hit
 * area for circles. Panel and Text differ from their bases here in the starting values that their
 * constructors set.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void Graphic::describe(TypeBuilder<Graphic>& b) {
    b.field("color", &Graphic::color, eng::colourRule());
    b.field("raycastTarget", &Graphic::raycastTarget);
}
WS_COMPONENT_IMPL(Graphic)

void Graphic::onCreate() {
    scene().system<UiSystem>();
}

RectTransform* Graphic::rectTransform() const {
    return object().get<RectTransform>();
}

Rect Graphic::screenRect() const {
    if (RectTransform* rt = rectTransform()) return rt->screenRect();
    // The zero size makes contains() fail, so such an element is not hit.
    return Rect{Vec2(object().position()), Vec2(0.0f)};
}

void Image::describe(TypeBuilder<Image>& b) {
    b.base<Graphic>();
    b.field("fillAmount", &Image::fillAmount, eng::inRange(0, 1));
    b.field("fillMethod", &Image::fillMethod);
    b.field("shape", &Image::shape);
    b.field("cornerRadius", &Image::cornerRadius, eng::atLeast(0));
}
WS_COMPONENT_IMPL(Image)

float Image::fill() const {
    // Clamped on reading too, as fillAmount is public and can be written without setFillAmount().
    return std::clamp(fillAmount, 0.0f, 1.0f);
}
void Image::setFillAmount(float f) {
    fillAmount = std::clamp(f, 0.0f, 1.0f);
}

bool Image::hit(Vec2 p) const {
    const Rect r = screenRect();
    if (!r.contains(p)) return false;
    if (shape != ImageShape::Circle) return true;
    // Dividing by the half size turns the ellipse into a unit circle: in a 200 x 100 rectangle, 50
    // right and 25 up of the center gives (0.5, 0.5), sum 0.5, a hit. contains() has already ruled
    // out a zero size.
    const Vec2 d = (p - r.center()) / (r.size * 0.5f);
    return d.x * d.x + d.y * d.y <= 1.0f;
}

void Panel::describe(TypeBuilder<Panel>& b) {
    b.base<Image>();
}
WS_COMPONENT_IMPL(Panel)

Panel::Panel() {
    color = Color(0.08f, 0.09f, 0.14f, 0.82f);
    shape = ImageShape::Rounded;
    cornerRadius = 18.0f;
}

void Text::describe(TypeBuilder<Text>& b) {
    b.base<Graphic>();
    b.field("text", &Text::text);
    b.field("fontSize", &Text::fontSize, eng::above(0, 1000));
    b.field("alignment", &Text::alignment);
    b.field("wrap", &Text::wrap);
    b.field("shrinkToFit", &Text::shrinkToFit);
}
WS_COMPONENT_IMPL(Text)

Text::Text() {
    raycastTarget = false;
}

}  // namespace eng

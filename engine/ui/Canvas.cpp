/*
 * Fits a root canvas to the screen: scaleFactor() works out pixels per canvas unit, size() divides
 * the screen by it, and placeRoot() writes it to the object as a uniform scale. The factor is
 * computed anew on each call, so a changed screen or field takes effect at the next placement.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void Canvas::describe(TypeBuilder<Canvas>& b) {
    b.field("referenceResolution", &Canvas::referenceResolution, eng::above(0, 100000));
    b.field("scaleMode", &Canvas::scaleMode);
    b.field("scaleFactor", &Canvas::constantScaleFactor, eng::above(0, 1000));
    b.field("sortOrder", &Canvas::sortOrder);
    b.field("touchTargetHeight", &Canvas::touchTargetHeight);
    b.field("minTouchTargetDp", &Canvas::minTouchTargetDp);
}
WS_COMPONENT_IMPL(Canvas)

void Canvas::onCreate() {
    scene().system<UiSystem>();
    layout();
}

float Canvas::scaleFactor() const {
    const Screen& screen = engine().service<Screen>();
    float s = constantScaleFactor;
    if (scaleMode == CanvasScaleMode::MatchHeight)
        s = referenceResolution.y > 0 ? float(screen.height) / referenceResolution.y : 1.0f;
    // For a 1280x720 reference on a 720x1280 screen the ratios are 0.5625 and 1.78; the smaller
    // one keeps the full width visible.
    if (scaleMode == CanvasScaleMode::Shrink)
        s = referenceResolution.x > 0 && referenceResolution.y > 0
                ? std::min(float(screen.width) / referenceResolution.x,
                           float(screen.height) / referenceResolution.y)
                : 1.0f;
    // A 40 unit control that must keep 48 dp at 2 pixels per dp needs a factor of at least 96 / 40
    // = 2.4.
    if (touchTargetHeight > 0 && minTouchTargetDp > 0)
        s = std::max(s, minTouchTargetDp * std::max(screen.pixelsPerDp, 0.0f) / touchTargetHeight);
    // Callers divide by this result, so it has to be positive and finite.
    return s > 0 && std::isfinite(s) ? s : 1.0f;
}

Vec2 Canvas::size() const {
    return engine().service<Screen>().size() / scaleFactor();
}

Rect Canvas::screenRect() const {
    return Rect{Vec2(0.0f), engine().service<Screen>().size()};
}

bool Canvas::isPortrait() const {
    const Vec2 s = size();
    return s.y > s.x;
}

bool Canvas::isRoot() const {
    // Checks all ancestors, not just the parent, since plain elements may lie between two
    // canvases.
    for (Object* o = object().parent(); o; o = o->parent())
        if (o->get<Canvas>()) return false;
    return true;
}

void Canvas::layout() {
    if (!isRoot()) return;
    placeRoot();
}

Vec2 Canvas::placeRoot() {
    const float s = scaleFactor();
    object().setPosition(Vec3(0.0f));
    object().setRotation(Quat(1, 0, 0, 0));
    object().setLocalScale(Vec3(s, s, s));
    return engine().service<Screen>().size() / s;  // size(), with the same scale factor
}

}  // namespace eng

/*
 * Turns anchor, pivot and offset into an object's local position, and reads the pixel rectangle
 * back from its world position and scale. links() gathers what the placement needs from the tree,
 * anchorInParent() finds the anchor point, and layout() adds anchoredPosition to it. written_
 * holds the position last set, which is how layout() notices a move made by other code.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PortraitLayout.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void RectTransform::describe(TypeBuilder<RectTransform>& b) {
    b.field("anchor", &RectTransform::anchor, eng::inRange(0, 1));
    b.field("pivot", &RectTransform::pivot, eng::inRange(0, 1));
    b.field("anchoredPosition", &RectTransform::anchoredPosition);
    b.field("size", &RectTransform::size, eng::atLeast(0));
}
WS_COMPONENT_IMPL(RectTransform)

void RectTransform::onCreate() {
    scene().system<UiSystem>();
    layout();
}

Canvas* RectTransform::canvas() const {
    Canvas* root = nullptr;
    // Goes on to the top without stopping at the first match, so the outermost canvas wins.
    for (Object* o = &object(); o; o = o->parent())
        if (Canvas* c = o->get<Canvas>()) root = c;
    return root;
}

RectTransform::Links RectTransform::links() const {
    Links l;
    if (Canvas* c = object().get<Canvas>(); c && c->isRoot()) l.selfRootCanvas = true;
    l.portrait = object().get<PortraitLayout>();
    // Looked up only for elements with a PortraitLayout, the one user of this link; it stays null
    // for others.
    if (l.portrait) l.canvas = canvas();
    if (Object* p = object().parent()) {
        l.hasParent = true;
        if (Canvas* c = p->get<Canvas>(); c && c->isRoot())
            l.parentCanvas = c;
        else
            l.parentRect = p->get<RectTransform>();
    }
    return l;
}

Vec2 RectTransform::anchorInParent(const Links& l, const CanvasView& view) const {
    if (!l.hasParent) return Vec2(0.0f);
    if (l.parentCanvas)
        return anchor * (l.parentCanvas == view.canvas ? view.size : l.parentCanvas->size());
    // A parent element's origin is its pivot: with size (200, 100), pivot (0.5, 0.5) and anchor
    // (1, 0), the point is (100, -50). A canvas's origin is its corner, so that case subtracts
    // nothing.
    if (l.parentRect) return (anchor - l.parentRect->pivot) * l.parentRect->size;
    return Vec2(0.0f);
}

void RectTransform::layout() {
    layout(links());
}

void RectTransform::layout(const Links& l) {
    // The empty view matches no canvas, so size and orientation are asked of the canvases
    // themselves.
    layout(l, CanvasView{});
}

void RectTransform::layout(const Links& l, const CanvasView& view) {
    if (l.selfRootCanvas) return;  // the canvas places itself
    if (PortraitLayout* p = l.portrait; p && p->enabled()) {
        const bool portrait =
            l.canvas && (l.canvas == view.canvas ? view.portrait : l.canvas->isPortrait());
        if (p->apply(*this, portrait)) hasWritten_ = false;  // the new placement wins
    }
    const Vec3 local = object().localPosition();
    const Vec2 a = anchorInParent(l, view);
    // With the anchor point at (50, 0) and offset (10, 0), (60, 0) was written. If code then moves
    // the object to (80, 5), the offset becomes (30, 5) and the object stays there.
    if (hasWritten_ && local != written_) {
        // Moved by code: keep it where it was put and follow it from now on.
        anchoredPosition = Vec2(local) - a;
        written_ = local;
        return;
    }
    written_ = Vec3(a + anchoredPosition, 0.0f);
    hasWritten_ = true;
    object().setLocalPosition(written_);
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    anchoredPosition = p;
    hasWritten_ = false;  // the new value wins over the transform
    layout();
}

Rect RectTransform::screenRect() const {
    const Vec3 pos = object().position();
    const Vec3 s = object().lossyScale();
    // Mirrored elements have a negative scale; without abs their size would be negative and
    // contains() would fail.
    const Vec2 px = size * Vec2(std::abs(s.x), std::abs(s.y));
    return Rect{Vec2(pos) - pivot * px, px};
}

}  // namespace eng

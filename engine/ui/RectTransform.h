#pragma once
// Placement of a UI element within its parent's rectangle.
//
// Every UI element is an object under a Canvas object. Its RectTransform writes
// the object's local position so that the object's world position is the screen
// position, in pixels, of the element's pivot: (x, y, 0). The canvas object sits
// at the screen's bottom-left corner, scaled by the canvas scale factor, so a
// child at local (10, 0) of an element is 10 × (canvas scale × element scales)
// pixels right of it, and game code reads `object().position()` as a screen
// position.
//
// Both ways of moving an element work:
// - set `anchoredPosition` (or anchor, pivot, size): the next layout pass (frame
//   step 1, and after the after-frame step) places the object; setAnchoredPosition()
//   places it at once;
// - set the object's position or local position directly (a joystick putting its
//   base under the finger): the next layout pass sees that the local position is
//   not the one it wrote, takes anchoredPosition back from it, and keeps the object
//   exactly where it was put. If both changed, the transform wins.
//
// anchoredPosition is the pivot's offset from the anchor point, in the parent's
// units. The anchor is a point of the parent's rectangle (0..1 on each axis); the
// parent is the canvas (its rectangle is the whole screen) or a parent element.
// An element whose parent has no RectTransform is placed relative to the parent's
// origin (a point). Rotations are not supported by the layout.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace eng {

class Canvas;
class PortraitLayout;

struct Rect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool contains(Vec2 p) const {
        return size.x > 0 && size.y > 0 && p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x &&
               p.y <= min.y + size.y;
    }
};

class RectTransform : public Component {
    WS_COMPONENT(RectTransform)
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 size{100.0f, 100.0f};  // in the element's own units

    float width() const { return size.x; }
    float height() const { return size.y; }
    // The element's rectangle on screen, in pixels (own and parent scales applied).
    Rect screenRect() const;
    void setAnchoredPosition(Vec2 p);
    // Places the object now (see above). The UI system calls it every frame.
    void layout();
    // What the placement reads from the tree: found once per tree change by the
    // UI system, so its layout pass looks nothing up.
    struct Links {
        bool selfRootCanvas = false;           // the canvas object places itself
        PortraitLayout* portrait = nullptr;    // on this object
        const Canvas* canvas = nullptr;        // the root canvas above (see canvas())
        const Canvas* parentCanvas = nullptr;  // the parent, when it is a root canvas
        RectTransform* parentRect = nullptr;   // the parent's, otherwise
        bool hasParent = false;
    };
    Links links() const;
    void layout(const Links& l);
    // The same, with the root canvas's size (canvas units) and orientation
    // worked out once by the caller for every element of a pass.
    struct CanvasView {
        const Canvas* canvas = nullptr;
        Vec2 size{0.0f};
        bool portrait = false;
    };
    void layout(const Links& l, const CanvasView& view);
    // The root canvas this element is under, or nullptr.
    Canvas* canvas() const;

    void onCreate() override;

private:
    // The anchor point, in the parent's local units, relative to the parent's origin.
    Vec2 anchorInParent(const Links& l, const CanvasView& view) const;
    Vec3 written_{0.0f};
    bool hasWritten_ = false;
};

}  // namespace eng

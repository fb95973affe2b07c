#pragma once
// The root of a UI tree. Its rectangle is the whole screen; its scale factor turns
// canvas units into pixels. UI elements are objects under a canvas object, which
// should be a root object: the UI system keeps it at the screen's bottom-left
// corner (world origin) with a scale of the scale factor.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace eng {

enum class CanvasScaleMode : uint8_t {
    ConstantPixelSize,  // scale = scaleFactor field
    MatchHeight,        // scale = screen height / reference height
    // scale = the smaller of screen width / reference width and screen height /
    // reference height: the reference rectangle always fits on the screen, in
    // landscape and in portrait alike.
    Shrink,
};
template <>
struct EnumNames<CanvasScaleMode> {
    static const std::vector<std::pair<const char*, CanvasScaleMode>>& get() {
        static const std::vector<std::pair<const char*, CanvasScaleMode>> v{
            {"constant", CanvasScaleMode::ConstantPixelSize},
            {"matchHeight", CanvasScaleMode::MatchHeight},
            {"shrink", CanvasScaleMode::Shrink}};
        return v;
    }
};

class Canvas : public Component {
    WS_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1280.0f, 720.0f};
    CanvasScaleMode scaleMode = CanvasScaleMode::MatchHeight;
    float constantScaleFactor = 1.0f;  // "scaleFactor" in scene files
    int sortOrder = 0;                 // higher canvases draw above lower ones
    // Touch targets: the height, in canvas units, of the smallest control of the
    // layout, and the height in density-independent pixels it must keep at least.
    // The scale factor never falls below minTouchTargetDp × Screen::pixelsPerDp ÷
    // touchTargetHeight. 0 in either turns the floor off.
    float touchTargetHeight = 0.0f;
    float minTouchTargetDp = 0.0f;

    // Pixels per canvas unit (1 when the result would be 0 or less), at least the
    // touch-target floor.
    float scaleFactor() const;
    // The screen in canvas units.
    Vec2 size() const;
    Rect screenRect() const;
    // A canvas under another canvas is an ordinary element of that one.
    bool isRoot() const;
    // Taller than wide, in canvas units: the layouts' portrait placements apply.
    bool isPortrait() const;
    // Puts the canvas object at the origin with the scale factor.
    void layout();
    // The same for a canvas known to be a root one; returns size(), worked out
    // from the same scale factor.
    Vec2 placeRoot();

    void onCreate() override;
};

}  // namespace eng

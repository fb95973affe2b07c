#pragma once
// The UI of one scene: lays out every canvas and dispatches the frame's pointer
// events (frame step 1), and lays out again after the after-frame step so the
// renderer draws current positions. See PointerHandler.h for the routing rules.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace eng {

class Canvas;
struct PointerInput;

class UiSystem : public SceneSystem {
public:
    explicit UiSystem(Scene& scene);

    void input() override;
    void afterFrame() override { layout(); }

    // Places every canvas and element now.
    void layout();
    // Root canvases, lowest sortOrder first (creation order among equals).
    std::vector<Canvas*> canvases() const;
    // Shown graphics, back to front: canvases by sort order, then tree order
    // (later siblings and children on top).
    std::vector<Graphic*> drawOrder() const;
    // The topmost shown raycast target under `p` (screen pixels), or nullptr.
    Graphic* raycast(Vec2 p) const;
    // The component receiving this pointer's drag, or nullptr.
    Component* dragTarget(int pointerId) const;

private:
    struct Track {
        int pointerId = 0;
        Ref<Component> press, drag, click;
        bool hadPress = false, hadDrag = false, hadClick = false;
        Vec2 pressPosition{0.0f};
        Vec2 lastPosition{0.0f};
    };
    void dispatch(const PointerInput& e);
    void endLostDrags();  // ends presses whose element was hidden or destroyed
    Track* track(int id);
    template <class F>
    void deliver(const Ref<Component>& target, F&& f);

    Scene& scene_;
    std::vector<Track> tracks_;
};

}  // namespace eng

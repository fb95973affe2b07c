#pragma once
// The UI of one scene: lays out every canvas and dispatches the frame's pointer
// events (frame step 1), and lays out again after the after-frame step so the
// renderer draws current positions. See PointerHandler.h for the routing rules.
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Canvas;
struct PointerInput;

class UiSystem : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::ui;
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;  // where PointerInput is complete

    void input() override;
    void afterFrame() override { layoutIfChanged(); }

    // Places every canvas and element now.
    void layout();
    // Root canvases, lowest sortOrder first (creation order among equals).
    const std::vector<Canvas*>& canvases() const;
    // Shown graphics, back to front: canvases by sort order, then tree order
    // (later siblings and children on top). Kept between calls and rebuilt only
    // when the tree or a canvas's sort order changed.
    const std::vector<Graphic*>& drawOrder() const;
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

    // Brings the cached lists up to date with the tree.
    void refresh() const;
    // A pass over the same inputs as the last one changes nothing: the frame's
    // passes skip it when nothing the layout reads changed since that pass ended
    // (the tree, any placement, a canvas's size or orientation, an element's
    // anchor, pivot, position or size).
    void layoutIfChanged();
    void placeCanvases();  // into views_
    void place();          // the rects under views_
    bool unchangedSinceLastPass() const;

    Scene& scene_;
    std::vector<Track> tracks_;
    std::vector<PointerInput> events_;  // this frame's pointer events, being dispatched
    // Cached from the tree at `version_`: root canvases in draw order, every
    // rect transform under them (shown or hidden) and the shown graphics.
    mutable std::vector<Canvas*> canvases_;
    mutable std::vector<int> canvasOrder_;  // sort orders the cache was built with
    mutable std::vector<std::pair<RectTransform*, RectTransform::Links>> rects_;
    mutable std::vector<size_t> rectsEnd_;  // per canvas: where its rect transforms end
    mutable std::vector<Graphic*> order_;
    mutable uint64_t version_ = 0;
    mutable uint64_t rebuilds_ = 0;  // times refresh() rebuilt the lists
    // Some element reads a root canvas other than the one it is laid out under:
    // every pass is done in full.
    mutable bool otherCanvas_ = false;

    // What the last pass read, as it ended.
    struct Fields {
        Vec2 anchor, pivot, anchoredPosition, size;
    };
    std::vector<Fields> passFields_;  // per entry of rects_
    std::vector<RectTransform::CanvasView> passViews_, views_;
    uint64_t passTree_ = 0, passClock_ = 0, passRebuilds_ = 0;
    bool passed_ = false;
};

}  // namespace eng

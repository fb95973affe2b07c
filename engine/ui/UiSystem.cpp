/*
 * Keeps cached lists of the root canvases, their RectTransforms and their shown graphics, and uses
 * them to lay out the UI, find what is under a point and route pointer input. refresh() rebuilds
 * the lists when the tree or a canvas's sortOrder changes; canvases(), drawOrder() and
 * placeCanvases() call it first. input() ends presses whose takers are gone, lays out if something
 * changed, then dispatches the events, so hit tests see current rectangles. A press that hits a
 * graphic is remembered in tracks_, so later events of that pointer reach the components found at
 * the press.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstring>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {

// Pre-order walk of the shown part of a tree: parents before children, earlier
// siblings before later ones.
template <class F>
void walkShown(Object& o, F&& f) {
    // Returning here skips the whole subtree of a hidden object.
    if (!o.activeInHierarchy()) return;
    f(o);
    for (Object* c : o.children()) walkShown(*c, f);
}

template <class F>
void walkAll(Object& o, F&& f) {
    f(o);
    for (Object* c : o.children()) walkAll(*c, f);
}

// The first live component on `o` or up its parents that takes `group`.
Component* handlerFor(Object* o, unsigned group) {
    // Within one object the order of its components decides; only then does the search move to the
    // parent.
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (c->isLive())
                if (auto* h = dynamic_cast<PointerHandler*>(c.get());
                    h && (h->pointerEvents() & group))
                    return c.get();
    return nullptr;
}

}  // namespace

UiSystem::UiSystem(Scene& scene) : scene_(scene) {}
UiSystem::~UiSystem() = default;

void UiSystem::refresh() const {
    // The tree version is tested first because canvases_ may hold pointers to destroyed canvases
    // once it has changed; the loop below reads them only when it has not.
    bool stale = version_ != scene_.treeVersion() || canvasOrder_.size() != canvases_.size();
    for (size_t i = 0; !stale && i < canvases_.size(); ++i)
        stale = canvases_[i]->sortOrder != canvasOrder_[i];
    if (!stale) return;
    canvases_.clear();
    scene_.findAll<Canvas>(canvases_, true);
    std::erase_if(canvases_, [](const Canvas* c) { return !c->isRoot(); });
    // Stable, so canvases with equal sortOrder keep the order in which findAll() gave them.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    canvasOrder_.clear();
    rects_.clear();
    rectsEnd_.clear();
    order_.clear();
    otherCanvas_ = false;
    for (Canvas* c : canvases_) {
        canvasOrder_.push_back(c->sortOrder);
        walkAll(c->object(), [this, c](Object& o) {
            if (RectTransform* rt = o.get<RectTransform>()) {
                rects_.emplace_back(rt, rt->links());
                const RectTransform::Links& l = rects_.back().second;
                // Such an element depends on a canvas whose view is not the one handed to it, so a
                // change there could go unnoticed. The flag makes every pass run in full.
                if ((l.canvas && l.canvas != c) || (l.parentCanvas && l.parentCanvas != c))
                    otherCanvas_ = true;
            }
        });
        // Marks where this canvas's elements end in rects_: canvases with 3 and 2 elements give 3
        // and 5, so place() uses the first view for indices 0 to 2 and the second for 3 and 4.
        rectsEnd_.push_back(rects_.size());
        walkShown(c->object(), [this](Object& o) {
            for (auto& comp : o.components())
                if (auto* g = dynamic_cast<Graphic*>(comp.get());
                    g && !g->destroyed() && g->shown())
                    order_.push_back(g);
        });
    }
    version_ = scene_.treeVersion();
    // A new sortOrder rebuilds the lists without a new tree version; this counter lets
    // unchangedSinceLastPass() see that as well.
    ++rebuilds_;
}

const std::vector<Canvas*>& UiSystem::canvases() const {
    refresh();
    return canvases_;
}

void UiSystem::placeCanvases() {
    // Must come before the loop, which fills views_ index for index with canvases_; place() relies
    // on that match.
    refresh();
    views_.clear();
    for (Canvas* c : canvases_) {
        // The list holds root canvases only (see refresh()). Nothing in the pass
        // changes the screen or the canvas's fields: its size is the same for
        // every element under it.
        RectTransform::CanvasView view{c, c->placeRoot(), false};
        view.portrait = view.size.y > view.size.x;
        views_.push_back(view);
    }
}

void UiSystem::layout() {
    placeCanvases();
    place();
}

// Call placeCanvases() first, as this uses views_ as it stands. Parents come before children in
// rects_, so a child reads its parent's size and pivot after any portrait switch of the parent.
void UiSystem::place() {
    // Hidden elements are placed too, so they are in place when shown.
    size_t r = 0;
    for (size_t i = 0; i < canvases_.size(); ++i)
        for (; r < rectsEnd_[i]; ++r) rects_[r].first->layout(rects_[r].second, views_[i]);
    // What this pass read, for the next one to compare.
    passFields_.resize(rects_.size());
    // Copied after the layout calls, since those may themselves rewrite anchoredPosition or the
    // whole placement.
    for (size_t k = 0; k < rects_.size(); ++k) {
        const RectTransform& rt = *rects_[k].first;
        passFields_[k] = Fields{rt.anchor, rt.pivot, rt.anchoredPosition, rt.size};
    }
    passViews_ = views_;
    passTree_ = scene_.treeVersion();
    // Read after placing, so the moves made by this pass do not count as changes next time.
    passClock_ = Object::transformClock();
    passRebuilds_ = rebuilds_;
    passed_ = true;
}

namespace {
// Compares bytes rather than values: a NaN equals itself and does not force a pass every frame,
// while 0.0 and -0.0 differ, which costs one extra pass at most.
bool sameBits(Vec2 a, Vec2 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

bool UiSystem::unchangedSinceLastPass() const {
    // The size tests also keep the index loops below within the saved vectors.
    if (!passed_ || otherCanvas_ || passRebuilds_ != rebuilds_ ||
        passTree_ != scene_.treeVersion() || passClock_ != Object::transformClock() ||
        passViews_.size() != views_.size() || passFields_.size() != rects_.size())
        return false;
    for (size_t i = 0; i < views_.size(); ++i)
        if (views_[i].canvas != passViews_[i].canvas ||
            !sameBits(views_[i].size, passViews_[i].size) ||
            views_[i].portrait != passViews_[i].portrait)
            return false;
    for (size_t k = 0; k < rects_.size(); ++k) {
        const RectTransform& rt = *rects_[k].first;
        const Fields& f = passFields_[k];
        if (!sameBits(rt.anchor, f.anchor) || !sameBits(rt.pivot, f.pivot) ||
            !sameBits(rt.anchoredPosition, f.anchoredPosition) || !sameBits(rt.size, f.size))
            return false;
    }
    return true;
}

void UiSystem::layoutIfChanged() {
    // placeCanvases() leaves the canvases where they were, or the clock moves on.
    placeCanvases();
    // placeCanvases() has refreshed the lists and views_ by now, so the comparison reads current
    // data.
    if (unchangedSinceLastPass()) return;
    place();
}

const std::vector<Graphic*>& UiSystem::drawOrder() const {
    refresh();
    return order_;
}

Graphic* UiSystem::raycast(Vec2 p) const {
    const std::vector<Graphic*>& order = drawOrder();
    // Backwards through the draw order: what is drawn last lies on top and gets the pointer first.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->hit(p)) return *it;
    return nullptr;
}

Component* UiSystem::dragTarget(int pointerId) const {
    for (auto& t : tracks_)
        if (t.pointerId == pointerId) return t.drag.get();
    return nullptr;
}

UiSystem::Track* UiSystem::track(int id) {
    for (auto& t : tracks_)
        if (t.pointerId == id) return &t;
    return nullptr;
}

// Drops the event if the target is gone or marked destroyed, but does not test isLive(). Callers
// that must not reach a disabled component test that themselves; end-drag goes out without it.
template <class F>
void UiSystem::deliver(const Ref<Component>& target, F&& f) {
    Component* c = target.get();
    if (!c || c->destroyed()) return;
    if (auto* h = dynamic_cast<PointerHandler*>(c)) scene_.guarded(c, [&] { f(*h); });
}

void UiSystem::input() {
    // Comes before this frame's events, so none of them reaches a press that is already over.
    endLostDrags();
    layoutIfChanged();
    // A copy: a handler may inject input, which only lands in the next frame anyway.
    // The buffer is kept, so a frame with events allocates nothing once it has grown.
    events_ = scene_.engine().service<Input>().frameEvents();
    for (const PointerInput& e : events_) dispatch(e);
}

// A press whose element was hidden, disabled or destroyed is over: its drag gets
// end-drag (unless destroyed) and nothing more of that press is delivered.
void UiSystem::endLostDrags() {
    // The flag tells a taker that has since gone from one that was never found; a null ref alone
    // looks the same in both cases.
    auto lost = [](const Ref<Component>& r, bool had) {
        return had && !(r.get() && r.get()->isLive());
    };
    for (size_t i = 0; i < tracks_.size();) {
        const Track t = tracks_[i];
        if (!lost(t.press, t.hadPress) && !lost(t.drag, t.hadDrag) && !lost(t.click, t.hadClick)) {
            ++i;
            continue;
        }
        // Erased before the handler runs, so dragTarget() no longer reports this drag. The index
        // stays, as the next track has moved into this slot.
        tracks_.erase(tracks_.begin() + std::ptrdiff_t(i));
        const PointerEvent e{t.pointerId, t.lastPosition, Vec2(0.0f), t.pressPosition};
        deliver(t.drag, [&](PointerHandler& h) { h.onEndDrag(e); });
    }
}

void UiSystem::dispatch(const PointerInput& in) {
    switch (in.type) {
        case PointerEventType::Down: {
            // Keeps at most one track per pointer id, which track() and dragTarget() rely on when
            // they return the first match.
            if (track(in.id))
                std::erase_if(tracks_, [&](const Track& t) { return t.pointerId == in.id; });
            Graphic* hit = raycast(in.position);
            if (!hit) return;
            Object* o = &hit->object();
            Track t;
            t.pointerId = in.id;
            // The three takers are looked up separately and may sit on different objects, such as
            // a button taking the click inside a parent that takes the drag. Any of them may be
            // null.
            t.press.reset(handlerFor(o, kPointerPress));
            t.drag.reset(handlerFor(o, kPointerDrag));
            t.click.reset(handlerFor(o, kPointerClick));
            // Remembered for endLostDrags(), which has to know later whether there was a taker at
            // all.
            t.hadPress = bool(t.press);
            t.hadDrag = bool(t.drag);
            t.hadClick = bool(t.click);
            t.pressPosition = t.lastPosition = in.position;
            tracks_.push_back(t);
            const PointerEvent e{in.id, in.position, Vec2(0.0f), in.position};
            // Copies of the refs: a handler may press another pointer's track away.
            const Ref<Component> press = t.press, drag = t.drag;
            deliver(press, [&](PointerHandler& h) { h.onPointerDown(e); });
            deliver(drag, [&](PointerHandler& h) { h.onBeginDrag(e); });
            return;
        }
        case PointerEventType::Move: {
            Track* t = track(in.id);
            if (!t) return;
            // A move from (100, 50) to (110, 45) gives a delta of (10, -5).
            const PointerEvent e{in.id, in.position, in.position - t->lastPosition,
                                 t->pressPosition};
            t->lastPosition = in.position;
            // Copied because a handler may change tracks_ and leave t dangling; t is not used
            // after the delivery.
            const Ref<Component> drag = t->drag;
            if (drag.get() && drag.get()->isLive())
                deliver(drag, [&](PointerHandler& h) { h.onDrag(e); });
            return;
        }
        case PointerEventType::Up: {
            Track* t = track(in.id);
            if (!t) return;
            // The track is copied and removed before any handler runs, so handlers already see
            // this pointer as released.
            const Track done = *t;
            std::erase_if(tracks_, [&](const Track& x) { return x.pointerId == in.id; });
            const PointerEvent e{in.id, in.position, in.position - done.lastPosition,
                                 done.pressPosition};
            if (done.press.get() && done.press.get()->isLive())
                deliver(done.press, [&](PointerHandler& h) { h.onPointerUp(e); });
            // No isLive() test here, unlike up and click: a drag taker that onPointerUp has just
            // disabled still gets its end-drag.
            if (done.drag.get()) deliver(done.drag, [&](PointerHandler& h) { h.onEndDrag(e); });
            if (Component* c = done.click.get(); c && c->isLive()) {
                // Cast after the up and end-drag handlers, so it sees the UI as they left it; if
                // one of them hid the click taker, the test above has already ruled out the click.
                Graphic* over = raycast(in.position);
                if (over && handlerFor(&over->object(), kPointerClick) == c)
                    deliver(done.click, [&](PointerHandler& h) { h.onPointerClick(e); });
            }
            return;
        }
    }
}

}  // namespace eng

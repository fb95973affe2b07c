/*
 * Swaps an element's RectTransform between two sets of placement values as the canvas changes
 * orientation, saving the landscape set on the way in and restoring it on the way out.
 */
#include "engine/ui/PortraitLayout.h"

#include "engine/core/TypeInfo.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void PortraitLayout::describe(TypeBuilder<PortraitLayout>& b) {
    b.field("anchor", &PortraitLayout::anchor, eng::inRange(0, 1));
    b.field("pivot", &PortraitLayout::pivot, eng::inRange(0, 1));
    b.field("anchoredPosition", &PortraitLayout::anchoredPosition);
    b.field("size", &PortraitLayout::size, eng::atLeast(0));
}
WS_COMPONENT_IMPL(PortraitLayout)

bool PortraitLayout::apply(RectTransform& rect, bool portrait) {
    // portrait_ starts false, so the values found before the first portrait call count as
    // landscape.
    if (portrait == portrait_) return false;
    portrait_ = portrait;
    if (portrait) {
        // Saved at every turn to portrait, so landscape changes made since the last one are kept.
        landAnchor_ = rect.anchor;
        landPivot_ = rect.pivot;
        landPosition_ = rect.anchoredPosition;
        landSize_ = rect.size;
        rect.anchor = anchor;
        rect.pivot = pivot;
        rect.anchoredPosition = anchoredPosition;
        // A size of (300, 0) over a landscape (200, 80) gives (300, 80).
        rect.size = Vec2(size.x > 0 ? size.x : rect.size.x, size.y > 0 ? size.y : rect.size.y);
    } else {
        // Placement changes made to the RectTransform while portrait are dropped here.
        rect.anchor = landAnchor_;
        rect.pivot = landPivot_;
        rect.anchoredPosition = landPosition_;
        rect.size = landSize_;
    }
    return true;
}

}  // namespace eng

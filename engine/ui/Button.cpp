/*
 * Runs the scene bindings and then the code listeners on a pointer click or a Click operation,
 * while press and release only maintain the pressed flag.
 */
#include "engine/ui/Button.h"

#include "engine/core/TypeInfo.h"

namespace eng {

void Button::describe(TypeBuilder<Button>& b) {
    b.field("interactable", &Button::interactable);
    b.field("onClick", &Button::onClick);
    b.op("Click", &Button::click);
}
WS_COMPONENT_IMPL(Button)

int Button::addListener(std::function<void()> f) {
    // Ids count up and aren't reused after a removal, so an old id can't remove a newer listener.
    listeners_.emplace_back(nextListener_, std::move(f));
    return nextListener_++;
}

void Button::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Button::removeAllListeners() {
    listeners_.clear();
}

void Button::click() {
    if (!interactable || !isLive()) return;
    // Copies: a click may add or remove listeners, or change the bindings.
    failedBindings_ += callBindings(*this, onClick);
    auto listeners = listeners_;
    // A listener removed during this click still runs; one added waits for the next click.
    for (auto& [id, f] : listeners)
        if (f) scene().guarded(this, f);
}

void Button::onPointerDown(const PointerEvent&) {
    pressed_ = interactable;
}
void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
}
void Button::onPointerClick(const PointerEvent&) {
    click();
}

}  // namespace eng

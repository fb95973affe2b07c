#include "engine/ui/Button.h"

#include "engine/core/TypeInfo.h"

namespace eng {

void Button::describe(TypeBuilder<Button>& b) {
    b.field("interactable", &Button::interactable);
    b.field("onClick", &Button::onClick);
    b.op("Click", &Button::click);
}
WS_COMPONENT_IMPL(Button)

Component* findComponentNamed(Object& o, std::string_view typeName) {
    for (auto& c : o.components()) {
        if (c->destroyed()) continue;
        for (const TypeInfo* t = &c->type(); t; t = t->base)
            if (t->name == typeName) return c.get();
    }
    return nullptr;
}

int Button::addListener(std::function<void()> f) {
    listeners_.emplace_back(nextListener_, std::move(f));
    return nextListener_++;
}

void Button::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Button::removeAllListeners() {
    listeners_.clear();
}

void Button::run(const ButtonBinding& b) {
    Object& target = b.target.require();
    Component* c = findComponentNamed(target, b.component);
    if (!c)
        throw MissingReference("missing reference (" + b.component + " on " + target.name + ")");
    const auto* op = c->type().op(b.op);
    if (!op) {
        ++failedBindings_;
        return;
    }
    try {
        (*op)(*c, b.arg);
    } catch (const Json::exception&) {
        ++failedBindings_;  // the argument does not fit the operation
    }
}

void Button::click() {
    if (!interactable || !isLive()) return;
    // Copies: a click may add or remove listeners, or change the bindings.
    const std::vector<ButtonBinding> bindings = onClick;
    for (const ButtonBinding& b : bindings) scene().guarded(this, [&] { run(b); });
    auto listeners = listeners_;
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

/*
 * Exposes the binding lists to scene files and runs them on the first frame or on trigger events,
 * adding each callBindings result to a running failure count.
 */
#include "engine/loader/Bindings.h"

#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"

namespace eng {

void StartBindings::describe(TypeBuilder<StartBindings>& b) {
    // The string is the key a scene file must use.
    b.field("onStart", &StartBindings::onStart);
}
WS_COMPONENT_IMPL(StartBindings)

void StartBindings::onFirstFrame() {
    failed_ += callBindings(*this, onStart);
}

void TriggerBindings::describe(TypeBuilder<TriggerBindings>& b) {
    b.field("tag", &TriggerBindings::tag);
    b.field("onEnter", &TriggerBindings::onEnter);
    b.field("onLeave", &TriggerBindings::onLeave);
}
WS_COMPONENT_IMPL(TriggerBindings)

bool TriggerBindings::counts(Collider& other) const {
    // An empty tag lets every collider's object through.
    return tag.empty() || other.object().compareTag(tag);
}

void TriggerBindings::onTriggerEnter(Collider& other) {
    if (counts(other)) failed_ += callBindings(*this, onEnter);
}

void TriggerBindings::onTriggerLeave(Collider& other) {
    if (counts(other)) failed_ += callBindings(*this, onLeave);
}

}  // namespace eng

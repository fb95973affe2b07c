/*
 * Passes most requests on to the scene, reached through object_, with the component or its id as
 * owner. Those need object_ set; setEnabled and isLive also work without it.
 */
#include "engine/core/Component.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace eng {

Component::~Component() = default;

Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->scene().engine();
}
Random& Component::random() const {
    return engine().random();
}
// time_ is null until the component is registered in its scene; do not call this earlier.
float Component::deltaTime() const {
    return time_->deltaTime;
}

bool Component::isLive() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Not attached yet, so only the flag changes.
    if (!object_) return;
    scene().treeChanged();
    // Templates still report the tree change, but run no enable or disable hook.
    if (object_->isTemplate()) return;
    if (on)
        scene().enableIfLive(*this);
    else
        scene().disableHook(*this);
}

void Component::invoke(std::string_view op, float delay) {
    scene().invoke(*this, op, delay);
}
void Component::cancelInvoke(std::string_view op) {
    scene().cancelInvoke(*this, op);
}
void Component::cancelInvoke() {
    scene().cancelInvoke(*this, {});
}
bool Component::isInvoking(std::string_view op) const {
    return scene().isInvoking(*this, op);
}

void Component::startRoutine(Routine routine) {
    if (destroyed_) return;
    scene().scheduler().start(std::move(routine), id());
}

void Component::startRoutine(std::string_view name) {
    auto* r = type().routine(name);
    if (!r)
        throw std::invalid_argument(type().name + " has no sequence named " + std::string(name));
    startRoutine((*r)(*this));
}

// Finds them by the id that startRoutine passed as owner.
void Component::stopAllRoutines() {
    scene().scheduler().cancelOwner(id());
}

}  // namespace eng

/*
 * Draws the marker only while a flag, kept by name in an engine service, is on; markers hold no
 * switch of their own.
 */
#include "game/fx/SphereGizmo.h"

#include "engine/core/Engine.h"
#include "engine/core/Gizmos.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace game {

void SphereGizmo::describe(eng::TypeBuilder<SphereGizmo>& b) {
    b.field("size", &SphereGizmo::size).field("color", &SphereGizmo::color);
}
WS_COMPONENT_IMPL(SphereGizmo)

bool& SphereGizmo::Enabled() const {
    return engine().service<eng::GizmoSwitches>().flag("SphereGizmo", true);
}

void SphereGizmo::onDrawGizmos(eng::Gizmos& g) {
    if (!Enabled()) return;
    // The colour belongs to the caller's drawer, so it is put back for whatever draws next.
    const eng::Color keep = g.color;
    g.color = color;
    g.solidSphere(object().position(), size);
    g.color = keep;
}

}  // namespace game

#pragma once
// Markers for the navigation build.
//
// NavWalkable: the static colliders on this object are ground that agents walk on
// (their upward faces, up to the agents' slope). Every other static, solid
// collider is an obstacle: its inside and a margin of one agent radius around it
// are cut out of the mesh.
//
// NavObstacle: a box cut out of the mesh without any collider (a pond that the
// player may wade through but prey walks around). `center` and `size` are in the
// object's own axes, scaled.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class NavWalkable : public Component {
    WS_COMPONENT(NavWalkable)
public:
    void onCreate() override;
};

class NavObstacle : public Component {
    WS_COMPONENT(NavObstacle)
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    void onCreate() override;
    void onDrawGizmos(Gizmos& g) override;
};

}  // namespace eng

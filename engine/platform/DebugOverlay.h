#pragma once
// The F1 debug overlay: gizmos of the live components as 3D lines, an object
// tree with every component's designer fields, frame times, allocations per
// frame and the count of steps that hit a missing reference.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Gizmos.h"
#include "engine/graphics/Renderer.h"

namespace eng {

class Scene;
class Object;
class SceneRenderer;

class DebugOverlay {
public:
    bool visible = false;
    bool showGizmos = true;
    // Total allocations so far (the app's counting operator new); empty: not shown.
    std::function<uint64_t()> allocationCount;

    void toggle() { visible = !visible; }
    // Called once per frame by the run loop with the frame's real duration.
    void recordFrame(double frameMs);

    // The gizmo drawings of this frame's live components.
    const std::vector<Gizmos::Line>& gizmoLines(Scene& scene);
    // The overlay's ImGui windows; call inside an ImGui frame.
    void draw(Scene& scene, const SceneRenderer& renderer, const Viewport& viewport);

    double averageFrameMs() const;
    double lastAllocationsPerFrame() const { return allocationsPerFrame_; }

private:
    void objectNode(Object& o);

    Gizmos gizmos_;
    std::array<float, 120> frameMs_{};
    size_t frameIndex_ = 0;
    size_t frameSamples_ = 0;
    uint64_t lastAllocations_ = 0;
    bool haveAllocations_ = false;
    double allocationsPerFrame_ = 0;
};

}  // namespace eng

#pragma once
// The windowed renderer: the 3D scene, then the retained UI drawn with Dear
// ImGui draw lists, then (when shown) the debug overlay's ImGui windows.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/graphics/Renderer.h"
#include "engine/platform/GlUtil.h"

struct ImGuiContext;

namespace eng {

class SceneRenderer;
class UiPainter;
class DebugOverlay;

struct RendererOptions {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class GlRenderer : public IRenderer {
public:
    // Needs a current GL context. A missing font falls back to ImGui's own and
    // leaves a note in fontWarning().
    explicit GlRenderer(gl::Dialect dialect, const RendererOptions& options = {});
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void render(Scene& scene, const Viewport& viewport) override;

    SceneRenderer& sceneRenderer() { return *scene_; }
    UiPainter& uiPainter() { return *ui_; }
    DebugOverlay& overlay() { return *overlay_; }
    const std::string& fontWarning() const { return fontWarning_; }

    // The pointer as the overlay's windows see it: drawable pixels from the
    // top-left, the main button, wheel steps since the last frame.
    void setOverlayMouse(Vec2 topLeftPixels, bool down, float wheel);
    // Real seconds since the last frame, for ImGui's own timing.
    void setFrameSeconds(float s) { frameSeconds_ = s; }
    // True while the overlay is shown and the pointer is over one of its windows.
    bool overlayWantsPointer() const;

private:
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiPainter> ui_;
    std::unique_ptr<DebugOverlay> overlay_;
    ImGuiContext* imgui_ = nullptr;
    std::string fontWarning_;
    Vec2 mouse_{-1.0f};
    bool mouseDown_ = false;
    float wheel_ = 0;
    float frameSeconds_ = 1.0f / 60.0f;
};

}  // namespace eng

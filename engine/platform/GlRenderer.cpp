/*
 * Draws a frame in layers: the 3D scene, then gizmo lines, then the game's UI and the overlay
 * windows in one ImGui pass. The ImGui context is owned here and made current before each use, so
 * several renderers can coexist. Pointer state and frame time are stored by setters and handed to
 * ImGui in render.
 */
#include "engine/platform/GlRenderer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cfloat>

#include "engine/core/Scene.h"
#include "engine/platform/DebugOverlay.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/platform/UiPainter.h"

namespace eng {

GlRenderer::GlRenderer(gl::Dialect dialect, const RendererOptions& options)
    : scene_(std::make_unique<SceneRenderer>(dialect)) {
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the overlay keeps no settings file
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ui_ = std::make_unique<UiPainter>(options.fontPath, options.boldFontPath);
    fontWarning_ = ui_->fontWarning();
    overlay_ = std::make_unique<DebugOverlay>();
    const bool es = dialect == gl::Dialect::Es300;
    if (!ImGui_ImplOpenGL3_Init(es ? "#version 300 es" : "#version 330 core"))
        throw gl::GlError("cannot set up the ImGui OpenGL backend");
}

GlRenderer::~GlRenderer() {
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_Shutdown();
    // The UI and overlay go while the ImGui context still exists; the context is destroyed last.
    overlay_.reset();
    ui_.reset();
    ImGui::DestroyContext(imgui_);
}

void GlRenderer::setOverlayMouse(Vec2 p, bool down, float wheel) {
    mouse_ = p;
    mouseDown_ = down;
    // Steps add up over several events until render consumes them.
    wheel_ += wheel;
}

bool GlRenderer::overlayWantsPointer() const {
    if (!overlay_->visible) return false;
    ImGui::SetCurrentContext(imgui_);
    // ImGui updates this flag in NewFrame, so the answer reflects the last rendered frame.
    return ImGui::GetIO().WantCaptureMouse;
}

void GlRenderer::render(Scene& scene, const Viewport& vp) {
    scene_->render(scene, vp);

    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(vp.width), float(vp.height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui needs a positive time step, so a zero one is replaced.
    io.DeltaTime = frameSeconds_ > 0 ? frameSeconds_ : 1.0f / 60.0f;
    // The pointer only matters to the overlay's windows; the game's UI takes
    // its pointer from Input.
    io.MousePos = overlay_->visible ? ImVec2(mouse_.x, mouse_.y) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = overlay_->visible && mouseDown_;
    io.MouseWheel = overlay_->visible ? wheel_ : 0;
    // Cleared even while the overlay is hidden, or old steps would scroll it on opening.
    wheel_ = 0;
    io.FontGlobalScale = 1.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();

    // The background list lies behind all ImGui windows, so the overlay covers the game's UI.
    ui_->paint(scene, *ImGui::GetBackgroundDrawList(), vp);
    if (overlay_->visible) {
        // These lines are drawn now, whereas ImGui's lists are only drawn at the end and so land
        // on top.
        if (overlay_->showGizmos) scene_->drawOverlayLines(overlay_->gizmoLines(scene));
        overlay_->draw(scene, *scene_, vp);
    }

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace eng

#pragma once
// What a windowed run draws with. Headless runs never create one, so nothing
// outside engine/platform touches OpenGL.
namespace eng {

class Scene;

struct Viewport {
    int width = 0;  // drawable pixels
    int height = 0;
    float pixelRatio = 1.0f;  // drawable pixels per window point (high-DPI)
};

class IRenderer {
public:
    virtual ~IRenderer() = default;
    // Draws the scene (3D, then the UI) into the current framebuffer.
    virtual void render(Scene& scene, const Viewport& viewport) = 0;
};

}  // namespace eng

#pragma once
// Draws the 3D part of a scene with OpenGL: a gradient sky, the live mesh
// renderers (instanced, one draw per distinct shape), soft blob shadows under
// the ones that cast them, and line sets as camera-facing ribbons.
#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Gizmos.h"
#include "engine/core/Math.h"
#include "engine/graphics/MeshBuilder.h"
#include "engine/graphics/Renderer.h"
#include "engine/platform/GlUtil.h"

namespace eng {

class Scene;
class Camera;
class MeshRenderer;
class FxRegistry;

class SceneRenderer {
public:
    explicit SceneRenderer(gl::Dialect dialect);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears and draws into the bound framebuffer. Without a camera only the
    // default sky is drawn.
    void render(Scene& scene, const Viewport& viewport);
    // Lines in world space on top of everything (the overlay's gizmos), seen
    // through the camera of the last render.
    void drawOverlayLines(const std::vector<Gizmos::Line>& lines);

    struct Stats {
        int drawCalls = 0;
        int instances = 0;
        int culled = 0;
        int shadows = 0;
        int lineSegments = 0;
        int particles = 0;
        size_t cachedMeshes = 0;
    };
    const Stats& stats() const { return stats_; }

    // Sky colour when the scene has no camera.
    Color defaultSky{0.49f, 0.72f, 0.93f, 1.0f};

    struct Instance {
        Mat4 model;
        glm::mat3 normal;
        Vec4 color;
        float emission;
    };
    // Where the last render put blob shadows (model[3] is the centre).
    const std::vector<Instance>& shadows() const { return shadowInstances_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Item {
        uint32_t mesh;  // index in meshes_
        bool mirrored;
        bool transparent;
        float depth;
        Instance inst;
    };
    struct Batch {
        uint32_t mesh;
        uint32_t first, count;
        bool mirrored;
        bool transparent;
    };

    uint32_t meshFor(const MeshShape& shape);
    GpuMesh upload(const MeshData& data);
    void bindInstances(const GpuMesh& m, size_t firstInstance);
    void gatherShadows(Scene& scene, const MeshRenderer& r, const Mat4& model);
    void gatherParticles(const FxRegistry& fx, Vec3 camFwd);
    // Queues one instance of `mesh` (renderers and particles alike).
    void addItem(uint32_t mesh, const Mat4& model, Color color, float emission, float depth);
    // Binds the line buffer and fills it with lineVerts_, growing it when needed.
    void uploadLines();
    void buildRibbons(Scene& scene, Vec3 camPos, float pixelWorld);
    void drawSky(const Camera* cam, Vec3 sunDir, Vec3 sunColor);

    gl::Dialect dialect_;
    GLuint meshProgram_ = 0, skyProgram_ = 0, shadowProgram_ = 0, lineProgram_ = 0;
    GLuint emptyVao_ = 0, instanceVbo_ = 0, lineVao_ = 0, lineVbo_ = 0;
    size_t instanceCapacity_ = 0, lineCapacity_ = 0;
    std::vector<GpuMesh> meshes_;
    std::unordered_map<MeshShape, uint32_t, MeshShapeHash> meshIndex_;
    uint32_t shadowQuad_ = 0;

    // Reused every frame so that steady drawing allocates nothing.
    std::vector<Item> items_;
    std::vector<Instance> instances_;
    std::vector<Instance> shadowInstances_;
    std::vector<Batch> batches_;
    std::vector<float> lineVerts_;
    std::vector<std::pair<Vec3, Vec3>> segments_;

    Mat4 viewProj_{1.0f};
    Vec3 camPos_{0.0f};
    Vec3 fogColor_{1.0f};
    Vec2 fog_{0.0f};
    Stats stats_;
};

}  // namespace eng

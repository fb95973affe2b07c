/*
 * Draws a scene's meshes, particles, blob shadows, line ribbons and sky with OpenGL. A frame first
 * gathers items on the CPU, culling them and picking a cached mesh for each, then sorts them,
 * merges neighbours into instanced batches and uploads the instances in one buffer. Drawing then
 * goes in a fixed order: opaque meshes, sky, shadows, ribbons, see-through meshes. The
 * view-projection, camera position and fog are kept in members for the helper passes, so
 * drawOverlayLines has to follow a render() that found a camera. A GL context must be current for
 * the object's whole life, its destructor included.
 */
#include "engine/platform/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/fx/FxRegistry.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraSystem.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

// 16 floats of model matrix, 9 of normal matrix, 4 of colour and 1 of emission: 120 bytes. The
// array is copied to the GPU as it is and read with this stride, so a new field needs a new
// attribute as well as a new count here.
static_assert(sizeof(SceneRenderer::Instance) == 30 * sizeof(float), "instance layout is packed");

namespace {

// Attribute locations shared by the mesh and shadow programs.
constexpr GLuint kPos = 0, kNormal = 1, kModel = 2, kNormalMat = 6, kColor = 9, kEmission = 10;

// Lighting is worked out per vertex: the meshes are faceted (one normal per
// face), so it looks the same as per pixel and leaves llvmpipe's fragment
// stage (the cost of a software renderer) nearly free.
// Soft "wrapped" sun light, sky/ground hemisphere ambient, a faint rim that
// rounds silhouettes, distance fog toward the horizon colour, and a gentle
// roll-off of the brightest values instead of a hard clip.
// Shared preludes. The per-instance model matrix and colour of the instanced
// draws (meshes and blob shadows share one instance layout).
const char* kInstancePrelude = R"(
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 9) in vec4 iColor;
mat4 instanceModel() { return mat4(iModel0, iModel1, iModel2, iModel3); }
)";

// Distance fog toward the horizon colour: none nearer than uFog.x, full from
// uFog.y on; off when uFog.y <= uFog.x.
const char* kFogPrelude = R"(
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
float fogAmount(float dist) {
    return uFog.y > uFog.x ? clamp((dist - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
}
)";

// uSunDir is the way the light travels, hence the minus. The wrap term reaches 0 only at a dot of
// -0.3, so a face edge-on to the sun still gets 0.3 / 1.3 = 0.23 of it. softClip leaves values up
// to 0.8 alone and squeezes the rest into the last 0.2: 1.0 becomes 0.8 + 0.2 / 2 = 0.9. Emission
// 1 skips the lighting but not the clip or the fog.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 10) in float iEmission;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uRim;
out vec4 vColor;
vec3 softClip(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, 0.8) + over / (1.0 + over * 5.0);
}
void main() {
    vec4 w = instanceModel() * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    float wrap = clamp((dot(n, -uSunDir) + 0.3) / 1.3, 0.0, 1.0);
    vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 toCam = uCamPos - w.xyz;
    float dist = length(toCam);
    float rim = pow(1.0 - clamp(dot(n, toCam / max(dist, 1e-4)), 0.0, 1.0), 3.0) * uRim;
    vec3 lit = iColor.rgb * (hemi + uSunColor * wrap) + rim * uSky;
    vec3 c = softClip(mix(lit, iColor.rgb, clamp(iEmission, 0.0, 1.0)));
    vColor = vec4(mix(c, uFogColor, fogAmount(dist)), iColor.a);
    gl_Position = uViewProj * w;
}
)";

// Lighting and fog are already in vColor; its alpha matters only in the see-through pass, where
// blending is on.
const char* kMeshFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// One oversized triangle, (-1,-1), (3,-1), (-1,3), covers the whole screen. The corners come from
// gl_VertexID, so no vertex buffer is read.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    // At the far plane: drawn after the scene, only where nothing else is.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is taken back to a world point on the far plane, and the direction to it from the
// camera picks the colour. The gradient runs from just below the horizon to dir.y = 0.45, about 27
// degrees up. The power of 300 gives the small sun disc, the power of 8 the wide glow around it.
const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - uCamPos);
    vec3 c = mix(uHorizon, uTop, smoothstep(-0.02, 0.45, dir.y));
    float s = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 300.0) * 0.8 + pow(s, 8.0) * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

// The quad's corners lie at -1 and 1 in x and z, so aPos.xz doubles as the offset from the
// shadow's centre. Of the instance data only the model matrix and the alpha are used.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
out vec2 vUv;
out float vAlpha;
out vec3 vWorld;
void main() {
    vec4 w = instanceModel() * vec4(aPos, 1.0);
    vUv = aPos.xz;
    vAlpha = iColor.a;
    vWorld = w.xyz;
    gl_Position = uViewProj * w;
}
)";

// Alpha reaches zero at distance 1 from the centre, so the quad's corners, at 1.41, never show.
// Fog thins the shadow instead of tinting it, as the ground beneath already has the fog colour.
const char* kShadowFs = R"(
in vec2 vUv;
in float vAlpha;
in vec3 vWorld;
uniform vec3 uShadowColor;
out vec4 fragColor;
void main() {
    float a = vAlpha * (1.0 - smoothstep(0.3, 1.0, length(vUv)));
    a *= 1.0 - fogAmount(length(uCamPos - vWorld));
    if (a <= 0.003) discard;
    fragColor = vec4(uShadowColor, a);
}
)";

// Positions arrive in world space, so there is no model matrix.
const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Fog is worked out per pixel here, because one long segment can run from clear air deep into the
// fog.
const char* kLineFs = R"(
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(vColor.rgb, uFogColor, fogAmount(length(uCamPos - vWorld))), vColor.a);
}
)";

// Gives -1 for a name the linked program does not use, and the glUniform calls ignore that
// location silently. A misspelt name therefore shows up as a wrong picture, not as an error.
GLint loc(GLuint p, const char* n) {
    return glGetUniformLocation(p, n);
}
// Like the other setters, this writes to the program in use; p serves only to find the location.
// Call glUseProgram(p) first.
void setVec3(GLuint p, const char* n, Vec3 v) {
    glUniform3f(loc(p, n), v.x, v.y, v.z);
}
void setVec2(GLuint p, const char* n, Vec2 v) {
    glUniform2f(loc(p, n), v.x, v.y);
}
// glm stores matrices by column, as GL expects, so no transpose is asked for.
void setMat4(GLuint p, const char* n, const Mat4& m) {
    glUniformMatrix4fv(loc(p, n), 1, GL_FALSE, &m[0][0]);
}

// The six planes of the view volume in world space, their normals pointing inward, for culling
// bounding spheres.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        const Mat4 t = glm::transpose(m);  // rows of m
        // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Each bound is
        // a sum or difference of the matrix's last row and another: w + x >= 0 gives the left
        // plane, w - x >= 0 the right one.
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // With unit normals, dot(n, c) + w is a distance in world units and can be compared with a
        // radius. The lower bound avoids a division by zero.
        for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-8f);
    }
    // Outside means wholly behind one plane: with r = 1, a centre 1.5 behind is rejected and one
    // 0.5 behind is kept. A sphere near a corner of the volume may be kept though it is not
    // visible, which costs a draw but loses nothing.
    bool sphereOutside(Vec3 c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return true;
        return false;
    }
};

// Fewer segments for round shapes that cover few pixels: far decorations cost
// a fraction of the vertices and look the same.
MeshShape lod(MeshShape s, float radius, float depth, float pixelsPerUnit) {
    // A box has no round parts to simplify. At depth 0 or less the centre is level with the camera
    // or behind it, so the size on screen cannot be worked out and full detail stays.
    if (s.kind == MeshKind::Box || depth <= 0) return s;
    // Approximate radius in pixels. For a view 720 pixels high with a 60 degree field of view,
    // pixelsPerUnit is about 624: a radius of 0.5 covers 15.6 pixels at depth 20 (at most 8
    // segments) and 7.8 at depth 40 (at most 6).
    const float px = radius * pixelsPerUnit / depth;
    if (px < 10)
        s.segments = std::min(s.segments, 6);
    else if (px < 28)
        s.segments = std::min(s.segments, 8);
    // The changed shape is also the key of the mesh cache. With only two reduced levels, one shape
    // leads to three cached meshes at most, however the camera moves.
    return s;
}

}  // namespace

// Builds the programs and the buffers that last as long as the renderer. The fog prelude is joined
// to whichever stage calls fogAmount: the vertex stage for meshes, the fragment stage for shadows
// and lines.
SceneRenderer::SceneRenderer(gl::Dialect dialect) : dialect_(dialect) {
    meshProgram_ =
        gl::buildProgram("mesh", dialect, {kInstancePrelude, kFogPrelude, kMeshVs}, {kMeshFs});
    skyProgram_ = gl::buildProgram("sky", dialect, {kSkyVs}, {kSkyFs});
    shadowProgram_ = gl::buildProgram("shadow", dialect, {kInstancePrelude, kShadowVs},
                                      {kFogPrelude, kShadowFs});
    lineProgram_ = gl::buildProgram("line", dialect, {kLineVs}, {kFogPrelude, kLineFs});
    // The sky draw reads no attributes, but a core profile still needs some vertex array bound to
    // draw at all.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    // Line vertices are 7 floats, position then colour. The vertex array remembers the buffer's
    // name, not its storage, so uploadLines can reallocate later without setting these pointers
    // again.
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    // The blob shadow: a unit square in x-z; its shader fades it to a soft disc.
    MeshData quad;
    const Vec3 up(0, 1, 0);
    quad.vertices = {{{-1, 0, -1}, up}, {{1, 0, -1}, up}, {{1, 0, 1}, up}, {{-1, 0, 1}, up}};
    quad.indices = {0, 2, 1, 0, 3, 2};
    // The quad goes in first, which makes its index 0, and it is not entered in meshIndex_, so
    // meshFor never hands it out for a shape.
    meshes_.push_back(upload(quad));
    shadowQuad_ = 0;
}

SceneRenderer::~SceneRenderer() {
    for (GpuMesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    for (GLuint p : {meshProgram_, skyProgram_, shadowProgram_, lineProgram_}) glDeleteProgram(p);
}

// Creates the vertex array and buffers for one mesh. The caller must store the result in meshes_,
// as the destructor frees only what is listed there.
SceneRenderer::GpuMesh SceneRenderer::upload(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // The index buffer binding is part of the vertex array's state, so it has to be made while
    // m.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // Locations 2 to 10 advance once per instance instead of once per vertex. They have no buffer
    // yet: bindInstances must set their pointers before the mesh is drawn.
    for (GLuint a = kModel; a <= kEmission; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.indexCount = GLsizei(data.indices.size());
    return m;
}

// Builds a mesh the first time its shape is asked for and reuses it afterwards. It returns an
// index because meshes_ may move its elements when it grows, which would break a pointer. Entries
// stay until the destructor, so a shape whose sizes change every frame would add a mesh each time.
uint32_t SceneRenderer::meshFor(const MeshShape& shape) {
    auto it = meshIndex_.find(shape);
    if (it != meshIndex_.end()) return it->second;
    meshes_.push_back(upload(buildMesh(shape)));
    const auto index = uint32_t(meshes_.size() - 1);
    meshIndex_.emplace(shape, index);
    return index;
}

// The draw calls used here take no first instance, so the attribute pointers are moved to it
// instead: first = 10 starts reading at byte 10 * 120 = 1200. This has to be repeated before each
// instanced draw, even of the same mesh. It leaves m.vao bound for that draw.
void SceneRenderer::bindInstances(const GpuMesh& m, size_t first) {
    glBindVertexArray(m.vao);
    // glVertexAttribPointer records whichever array buffer is bound at the time, so this must come
    // before the pointers.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto stride = GLsizei(sizeof(Instance));
    const size_t base = first * sizeof(Instance);
    auto at = [base](size_t off) { return reinterpret_cast<void*>(base + off); };
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, model) + i * sizeof(Vec4)));
    for (GLuint i = 0; i < 3; ++i)
        glVertexAttribPointer(kNormalMat + i, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, normal) + i * sizeof(Vec3)));
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(kEmission, 1, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, emission)));
}

// Finds the ground under a caster and adds one shadow quad lying on it. Nothing is added when
// there is no ground in reach or the caster is too high.
void SceneRenderer::gatherShadows(Scene& scene, const MeshRenderer& r, const Mat4& model) {
    const Vec3 pos(model[3]);
    const float radius = r.worldShadowRadius();
    if (radius <= 0) return;
    Vec3 ground, normal(0, 1, 0);
    bool found = false;
    if (auto* physics = scene.findSystem<PhysicsWorld>()) {
        // The nearest static, solid surface below; bodies (the caster itself,
        // other walkers) and triggers are passed through.
        Vec3 from = pos + Vec3(0, 0.05f, 0);
        // Each hit on a body or trigger restarts the ray 0.01 below it. After four such hits the
        // search gives up and there is no shadow. The first ray starts slightly above the
        // position, so an object whose origin is exactly on the ground still finds it.
        for (int tries = 0; tries < 4 && !found; ++tries) {
            auto hit = physics->raycast(from, {0, -1, 0}, 30.0f, kDefaultRaycastLayers);
            if (!hit) break;
            if (hit->collider && (hit->collider->isTrigger || hit->collider->attachedRigidbody())) {
                from = hit->point - Vec3(0, 0.01f, 0);
                continue;
            }
            ground = hit->point;
            // A hit without a usable normal keeps the upward one, as normalizing a zero vector
            // would give NaNs.
            normal = glm::dot(hit->normal, hit->normal) > 0 ? glm::normalize(hit->normal) : normal;
            found = true;
        }
    } else if (pos.y >= -0.01f) {
        // A scene without physics is taken to have its ground at y = 0. With physics, a ray that
        // finds nothing means no shadow; this plane is not used then.
        ground = {pos.x, 0, pos.z};
        found = true;
    }
    if (!found) return;
    const float height = std::max(pos.y - ground.y, 0.0f);
    // The shadow fades and widens with height. At height 2 its alpha is 0.45 * 0.75 = 0.34 and its
    // size 1.26 times the radius; from about 7.8 up it is dropped.
    const float alpha = 0.45f * std::clamp(1.0f - height / 8.0f, 0.0f, 1.0f);
    if (alpha <= 0.01f) return;
    const float size = radius * (1.1f + height * 0.08f);
    // Builds two axes along the ground at right angles to its normal. If the normal lies along z
    // the first cross product vanishes, so x is used instead. Flat ground gives t = x and b = z.
    Vec3 t = glm::cross(normal, Vec3(0, 0, 1));
    if (glm::length(t) < 1e-4f) t = glm::cross(normal, Vec3(1, 0, 0));
    t = glm::normalize(t);
    const Vec3 b = glm::cross(t, normal);
    Instance s;
    // The small lift along the normal keeps the quad from lying in exactly the same plane as the
    // ground and flickering.
    s.model = Mat4(Vec4(t * size, 0), Vec4(normal, 0), Vec4(b * size, 0),
                   Vec4(ground + normal * 0.015f, 1));
    s.normal = glm::mat3(1.0f);
    s.color = {0, 0, 0, alpha};
    s.emission = 0;
    shadowInstances_.push_back(s);
}

// Turns line segments into flat quads that face the camera, two triangles each. pixelWorld is the
// world size of one pixel at distance 1. The vertex list is cleared even without a registry, so
// the caller can tell from an empty list that there is nothing to draw.
void SceneRenderer::buildRibbons(Scene& scene, Vec3 camPos, float pixelWorld) {
    lineVerts_.clear();
    auto* reg = scene.findSystem<RenderRegistry>();
    if (!reg) return;
    for (LineRenderer* l : reg->lines()) {
        if (!l->visible || l->color.a <= 0) continue;
        segments_.clear();
        l->segments(segments_);
        for (auto& [a, b] : segments_) {
            const Vec3 mid = (a + b) * 0.5f;
            const float dist = glm::length(camPos - mid);
            // Never thinner than about a pixel, so a thread far away stays visible.
            const float half = 0.5f * std::max(l->width, pixelWorld * dist * 1.2f);
            // At right angles to both the segment and the line of sight. Its length is near zero
            // for a segment without length or one pointing straight at the camera; neither has a
            // side to widen, so they are skipped.
            Vec3 side = glm::cross(b - a, camPos - mid);
            const float len = glm::length(side);
            if (len < 1e-8f) continue;
            side *= half / len;
            const Vec3 q[6] = {a - side, a + side, b + side, a - side, b + side, b - side};
            for (const Vec3& p : q)
                lineVerts_.insert(lineVerts_.end(),
                                  {p.x, p.y, p.z, l->color.r, l->color.g, l->color.b, l->color.a});
            ++stats_.lineSegments;
        }
    }
}

// Needs viewProj_ and camPos_ of the current frame. It leaves blending and culling off, and puts
// the depth function and depth writes back to what the other passes expect.
void SceneRenderer::drawSky(const Camera* cam, Vec3 sunDir, Vec3 sunColor) {
    const Mat4 inv = glm::inverse(viewProj_);
    glUseProgram(skyProgram_);
    setMat4(skyProgram_, "uInvViewProj", inv);
    setVec3(skyProgram_, "uCamPos", camPos_);
    setVec3(skyProgram_, "uTop", Vec3(cam ? cam->skyColor : defaultSky));
    setVec3(skyProgram_, "uHorizon", Vec3(cam ? cam->horizonColor : defaultSky));
    setVec3(skyProgram_, "uSunDir", sunDir);
    setVec3(skyProgram_, "uSunColor", sunColor);
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1.0, the same as the cleared buffer, so GL_LESS would reject it
    // everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++stats_.drawCalls;
}

// Particles join the mesh instances: one small mesh per look, so every emitter's
// particles of one look go out in the same instanced draw.
void SceneRenderer::gatherParticles(const FxRegistry& fx, Vec3 camFwd) {
    const Frustum frustum(viewProj_);
    MeshShape ball;
    ball.kind = MeshKind::Sphere;
    // Radius 0.5 makes the ball one unit across, so scaling by a particle's size gives that
    // diameter.
    ball.radius = 0.5f;
    ball.segments = 6;
    MeshShape soft = ball;
    soft.segments = 10;
    soft.smooth = true;
    MeshShape strand;
    strand.kind = MeshKind::Box;
    strand.size = Vec3(1.0f);
    for (const ParticleEmitter* e : fx.emitters()) {
        if (e->particleCount() == 0) continue;
        // The shapes are the same every frame, so this is a cache lookup after the first use.
        const uint32_t mesh = meshFor(e->look == ParticleLook::Thread ? strand
                                      : e->look == ParticleLook::Puff ? soft
                                                                      : ball);
        for (const Particle& p : e->particles()) {
            const float size = e->sizeOf(p);
            const Color c = e->colorOf(p);
            if (size <= 0.0f || c.a <= 0.0f) continue;
            const Vec3 pos = e->worldPositionOf(p);
            Mat4 model(1.0f);
            if (e->look == ParticleLook::Thread) {
                // A thin strand along the flight, as long as the distance it covers
                // in `stretch` seconds, never shorter than it is thick.
                const Vec3 v = e->worldVelocityOf(p);
                // A particle of size 0.1 flying at speed 4 with stretch 0.05 gives a strand 0.2
                // long and 0.018 thick.
                const float len = std::max(glm::length(v) * e->stretch, size);
                const Quat q =
                    lookRotation(v, Vec3(0, 1, 0)) * glm::angleAxis(p.spin, Vec3(0, 0, 1));
                const float thick = size * 0.18f;
                model = glm::translate(Mat4(1.0f), pos) * glm::mat4_cast(q) *
                        glm::scale(Mat4(1.0f), Vec3(thick, thick, len));
            } else {
                model = glm::translate(Mat4(1.0f), pos) * glm::scale(Mat4(1.0f), Vec3(size));
            }
            if (frustum.sphereOutside(pos, size * 2.0f + 0.1f)) {
                ++stats_.culled;
                continue;
            }
            addItem(mesh, model, c, e->emission, glm::dot(pos - camPos_, camFwd));
            ++stats_.particles;
        }
    }
}

// Fills in what sorting and drawing need for one instance. Meshes and particles both come through
// here, so they share the same rules for transparency and mirroring.
void SceneRenderer::addItem(uint32_t mesh, const Mat4& model, Color color, float emission,
                            float depth) {
    Item it;
    it.mesh = mesh;
    const glm::mat3 m3(model);
    const float det = glm::determinant(m3);
    // A negative determinant means an odd number of flipped axes, which reverses the winding of
    // the triangles. drawBatch turns face culling off for these.
    it.mirrored = det < 0;
    it.transparent = color.a < 0.999f;
    it.depth = depth;
    it.inst.model = model;
    // A squashed-flat model has no inverse: its own axes stand in for the normals.
    it.inst.normal = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(m3)) : m3;
    it.inst.color = color;
    it.inst.emission = emission;
    items_.push_back(it);
}

// Sends lineVerts_ to the GPU and leaves lineVao_ bound, so the draw should follow directly. The
// capacity is counted in floats and at least doubles when it grows: from 700, a need for 900
// allocates 1400.
void SceneRenderer::uploadLines() {
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    if (lineVerts_.size() > lineCapacity_) {
        lineCapacity_ = std::max(lineVerts_.size(), lineCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lineCapacity_ * sizeof(float)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(lineVerts_.size() * sizeof(float)),
                    lineVerts_.data());
}

// Draws one frame into the viewport. Without a main camera, or with an empty viewport, it only
// clears, and the stored view keeps its earlier values.
void SceneRenderer::render(Scene& scene, const Viewport& vp) {
    stats_ = {};
    glViewport(0, 0, vp.width, vp.height);
    // glClear obeys the scissor box and the depth mask, so state left by other drawing could
    // otherwise keep part of the buffers from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(defaultSky.r, defaultSky.g, defaultSky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    auto* cams = scene.findSystem<CameraSystem>();
    Camera* cam = cams ? cams->mainCamera() : nullptr;
    if (!cam || vp.width <= 0 || vp.height <= 0) {
        stats_.cachedMeshes = meshes_.size();
        return;
    }
    const float aspect = float(vp.width) / float(vp.height);
    viewProj_ = cam->projection(aspect) * cam->view();
    camPos_ = cam->object().position();
    // The fog fades to the colour the sky has at the horizon, so distant objects merge into it.
    fogColor_ = Vec3(cam->horizonColor);
    fog_ = {cam->fogStart, cam->fogEnd};

    auto* reg = scene.findSystem<RenderRegistry>();
    Light* sun = reg ? reg->sun() : nullptr;
    const Vec3 sunDir = sun ? sun->direction() : glm::normalize(Vec3(-0.4f, -1.0f, 0.5f));
    const Vec3 sunColor = sun ? Vec3(sun->color) * sun->intensity : Vec3(0.8f);

    // Gather: cull, look up the shape's mesh, note its depth for sorting.
    items_.clear();
    shadowInstances_.clear();
    const Frustum frustum(viewProj_);
    // Depth is measured along this direction, not as the straight distance to the camera.
    const Vec3 camFwd = cam->object().forward();
    // Pixels covered by one world unit at distance 1, for picking the detail.
    const float pixelsPerUnit =
        float(vp.height) * 0.5f / std::tan(glm::radians(cam->verticalFov(aspect)) * 0.5f);
    if (reg) {
        // Room for every renderer (and its shadow) up front: the lists stop
        // growing as things come into view, so a steady frame allocates nothing.
        const size_t n = reg->meshes().size();
        items_.reserve(n);
        shadowInstances_.reserve(n);
        instances_.reserve(2 * n);
        batches_.reserve(n);
        for (MeshRenderer* r : reg->meshes()) {
            if (!r->visible || r->color.a <= 0.0f) continue;
            const Mat4 model = r->object().localToWorld();
            const MeshShape shape = r->shape();
            // Done before the culling test, since a caster outside the view may drop its shadow
            // inside it.
            if (r->castShadow) gatherShadows(scene, *r, model);
            const Vec3 centre(model[3]);
            const glm::mat3 m3(model);
            const float scale =
                std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
            // The sphere's radius is the half diagonal times the largest axis scale, so it still
            // encloses a mesh stretched along one axis only.
            if (frustum.sphereOutside(centre, glm::length(meshHalfExtents(shape)) * scale)) {
                ++stats_.culled;
                continue;
            }
            const float depth = glm::dot(centre - camPos_, camFwd);
            // Comes after culling, so shapes out of view do not get a mesh built for them.
            const uint32_t mesh = meshFor(
                lod(shape, glm::length(meshHalfExtents(shape)) * scale, depth, pixelsPerUnit));
            addItem(mesh, model, r->color, r->emission, depth);
        }
    }
    if (auto* fx = scene.findSystem<FxRegistry>()) gatherParticles(*fx, camFwd);
    // Opaque grouped by mesh; see-through ones last, far to near.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        // See-through items go by depth alone, since blending needs the farther ones first.
        // Different meshes may then alternate and end up in separate batches.
        if (a.transparent) return a.depth > b.depth;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        return a.depth < b.depth;  // near first, so hidden pixels are rejected early
    });
    instances_.clear();
    batches_.clear();
    // Neighbours that agree in mesh, mirroring and transparency become one batch. Opaque items
    // with meshes 3, 3, 5 and a see-through 5 give three batches: first 0 with count 2, first 2
    // with count 1, first 3 with count 1.
    for (const Item& it : items_) {
        const auto index = uint32_t(instances_.size());
        instances_.push_back(it.inst);
        Batch* last = batches_.empty() ? nullptr : &batches_.back();
        if (last && last->mesh == it.mesh && last->mirrored == it.mirrored &&
            last->transparent == it.transparent)
            ++last->count;
        else
            batches_.push_back({it.mesh, index, 1, it.mirrored, it.transparent});
    }
    // Shadows follow the meshes in the same buffer, so one upload serves both; their draw starts
    // at this index.
    const size_t shadowFirst = instances_.size();
    instances_.insert(instances_.end(), shadowInstances_.begin(), shadowInstances_.end());
    stats_.instances = int(items_.size());
    stats_.shadows = int(shadowInstances_.size());

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (instances_.size() > instanceCapacity_) {
        // Growing to at least double keeps reallocations rare while the number of instances
        // climbs.
        instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_ * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    if (!instances_.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances_.size() * sizeof(Instance)),
                        instances_.data());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Camera space keeps the object's axes (x right, y up, z into the screen),
    // so outward faces turn clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    // Uniform values stay with their program, so the see-through pass below can switch back to it
    // without setting them again.
    glUseProgram(meshProgram_);
    setMat4(meshProgram_, "uViewProj", viewProj_);
    setVec3(meshProgram_, "uSunDir", sunDir);
    setVec3(meshProgram_, "uSunColor", sunColor);
    setVec3(meshProgram_, "uSky", sun ? Vec3(sun->ambient) : Vec3(0.5f));
    setVec3(meshProgram_, "uGround", sun ? Vec3(sun->groundColor) : Vec3(0.3f));
    glUniform1f(loc(meshProgram_, "uRim"), sun ? sun->rim : 0.2f);
    setVec3(meshProgram_, "uCamPos", camPos_);
    setVec3(meshProgram_, "uFogColor", fogColor_);
    setVec2(meshProgram_, "uFog", fog_);

    // Expects meshProgram_ to be in use. Culling is set for each batch, so it does not matter what
    // the passes in between left behind.
    auto drawBatch = [&](const Batch& b) {
        const GpuMesh& m = meshes_[b.mesh];
        bindInstances(m, b.first);
        if (b.mirrored)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.count));
        ++stats_.drawCalls;
    };
    for (const Batch& b : batches_)
        if (!b.transparent) drawBatch(b);

    // The sky fills what the opaque meshes left, before anything blended.
    drawSky(cam, sunDir, sunColor);

    // Blob shadows lie on the ground: blended, no depth writes, pulled forward a little.
    if (!shadowInstances_.empty()) {
        // uFogColor is not set, because the shadow shader uses only the amount of fog.
        glUseProgram(shadowProgram_);
        setMat4(shadowProgram_, "uViewProj", viewProj_);
        setVec3(shadowProgram_, "uShadowColor", Vec3(0.08f, 0.1f, 0.16f));
        setVec3(shadowProgram_, "uCamPos", camPos_);
        setVec2(shadowProgram_, "uFog", fog_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Without depth writes, overlapping shadows do not cut each other off.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values move the quad toward the viewer in the depth test only, so it wins
        // against the ground it lies on without moving on screen.
        glPolygonOffset(-1.0f, -2.0f);
        bindInstances(meshes_[shadowQuad_], shadowFirst);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[shadowQuad_].indexCount, GL_UNSIGNED_INT,
                                nullptr, GLsizei(shadowInstances_.size()));
        ++stats_.drawCalls;
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Threads and webs.
    const float pixelWorld =
        2.0f * std::tan(glm::radians(cam->verticalFov(aspect)) * 0.5f) / float(vp.height);
    buildRibbons(scene, camPos_, pixelWorld);
    if (!lineVerts_.empty()) {
        glUseProgram(lineProgram_);
        setMat4(lineProgram_, "uViewProj", viewProj_);
        setVec3(lineProgram_, "uCamPos", camPos_);
        setVec3(lineProgram_, "uFogColor", fogColor_);
        setVec2(lineProgram_, "uFog", fog_);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        uploadLines();
        // 7 floats make a vertex and 6 vertices a segment, so 10 segments are 420 floats and 60
        // vertices.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(lineVerts_.size() / 7));
        ++stats_.drawCalls;
        glDisable(GL_BLEND);
    }

    // See-through meshes (fading colours) over everything opaque.
    bool anyTransparent = false;
    for (const Batch& b : batches_) anyTransparent |= b.transparent;
    if (anyTransparent) {
        // The sky, shadow and ribbon passes may each have changed the program.
        glUseProgram(meshProgram_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The depth test still hides what is behind opaque meshes, but see-through ones do not
        // block each other.
        glDepthMask(GL_FALSE);
        for (const Batch& b : batches_)
            if (b.transparent) drawBatch(b);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    stats_.cachedMeshes = meshes_.size();
}

// Draws lines over the finished picture with the view of the last render(). It reuses the ribbons'
// vertex list and buffer, so it must not run between filling and drawing those.
void SceneRenderer::drawOverlayLines(const std::vector<Gizmos::Line>& lines) {
    if (lines.empty()) return;
    lineVerts_.clear();
    for (const auto& l : lines)
        for (const Vec3& p : {l.a, l.b})
            lineVerts_.insert(lineVerts_.end(),
                              {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    glUseProgram(lineProgram_);
    setMat4(lineProgram_, "uViewProj", viewProj_);
    setVec3(lineProgram_, "uCamPos", camPos_);
    // Equal start and end switch the fog off in the shader, so the lines keep their own colours at
    // any distance.
    setVec2(lineProgram_, "uFog", Vec2(0.0f));
    // Lines show through whatever is in front of them.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    uploadLines();
    glDrawArrays(GL_LINES, 0, GLsizei(lineVerts_.size() / 7));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace eng

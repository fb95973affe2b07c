#pragma once
// The renderers and lights that are live in a scene, kept by their enable and disable
// hooks so that drawing does not search every component each frame.
#include <vector>

#include "engine/core/Scene.h"

namespace eng {

class MeshRenderer;
class LineRenderer;
class Light;

class RenderRegistry : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::render;
    explicit RenderRegistry(Scene&) {}
    const std::vector<MeshRenderer*>& meshes() const { return meshes_; }
    const std::vector<LineRenderer*>& lines() const { return lines_; }
    // The first live light is the sun.
    Light* sun() const { return lights_.empty() ? nullptr : lights_.front(); }

    void add(MeshRenderer* m) { insert(meshes_, m); }
    void remove(MeshRenderer* m) { erase(meshes_, m); }
    void add(LineRenderer* l) { insert(lines_, l); }
    void remove(LineRenderer* l) { erase(lines_, l); }
    void add(Light* l) { insert(lights_, l); }
    void remove(Light* l) { erase(lights_, l); }

private:
    template <class T>
    static void insert(std::vector<T*>& v, T* x) {
        for (T* y : v)
            if (y == x) return;
        v.push_back(x);
    }
    // Keeps the order (creation order reads best in the overlay and keeps
    // draws stable from frame to frame).
    template <class T>
    static void erase(std::vector<T*>& v, T* x) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == x) {
                v.erase(v.begin() + long(i));
                return;
            }
    }
    std::vector<MeshRenderer*> meshes_;
    std::vector<LineRenderer*> lines_;
    std::vector<Light*> lights_;
};

}  // namespace eng

/*
 * Walks the scene's object tree and turns it into a single JSON value. sceneSnapshot() writes the
 * clock and scene header, then hands each root to addObject(), which appends one entry to a flat
 * array and recurses into the children, passing down the path built so far. Component values come
 * from each type's field list, so no component class is named here.
 */
#include "engine/loader/SceneSnapshot.h"

#include <glm/gtx/euler_angles.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace eng {

namespace {

Json vec3(Vec3 v) {
    return FieldCodec<Vec3>::write(v);
}

// The Euler angles that eulerDegrees() turns back into `q` (y of z·x·y order).
Vec3 eulerOf(Quat q) {
    float y = 0, x = 0, z = 0;
    // GLM returns radians through its arguments in y, x, z order; the next line puts them back in
    // x, y, z order as degrees.
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    // -0 and tiny rounding noise read as 0.
    for (int i = 0; i < 3; ++i)
        if (std::abs(deg[i]) < 1e-4f) deg[i] = 0.0f;
    return deg;
}

void addObject(const Object& o, const std::string& parentPath, Json& out) {
    // Returning here drops the whole subtree, since children are only reached through their
    // parent.
    if (o.destroyed() || o.isTemplate()) return;
    // A root gets its bare name, "Player"; its child "Gun" gets "Player/Gun". Siblings with equal
    // names share a path.
    const std::string path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
    Json j = Json::object();
    j["name"] = o.name;
    j["path"] = path;
    j["tag"] = o.tag;
    j["layer"] = o.layer;
    j["active"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["position"] = vec3(o.position());
    j["rotation"] = vec3(eulerOf(o.rotation()));
    Json comps = Json::array();
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        const TypeInfo& t = c->type();
        Json cj = Json::object();
        cj["type"] = t.name;
        cj["enabled"] = c->enabled();
        for (const FieldInfo& f : t.fields) cj[f.name] = f.write(*c);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    out.push_back(std::move(j));
    for (const Object* ch : o.children()) addObject(*ch, path, out);
}

}  // namespace

Json sceneSnapshot(const Engine& engine) {
    Json out = Json::object();
    const Time& t = engine.time();
    out["time"] = t.time;
    out["frame"] = t.frameCount;
    Json objects = Json::array();
    // Without a scene, "scene" is null, "sceneName" is absent and "objects" is an empty array.
    if (const Scene* s = engine.scene()) {
        out["scene"] = s->buildIndex();
        out["sceneName"] = s->name();
        for (const Object* root : s->roots()) addObject(*root, "", objects);
    } else {
        out["scene"] = nullptr;
    }
    out["objects"] = std::move(objects);
    return out;
}

}  // namespace eng

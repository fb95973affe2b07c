#pragma once
// Scene files: JSON descriptions of a scene's objects, their components and
// designer values, plus object templates. docs/levels.md describes the format.
//
// Loading checks everything and throws AssetError naming the file and the JSON
// pointer of the fault. Nothing of a scene runs before the whole file is read:
// objects are built dormant, every object path is resolved, then every creation
// hook of the scene runs, then every enable hook, in file order.
#include <memory>
#include <string>

#include "engine/core/AssetFile.h"  // parseJsonText, readJsonFile
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

namespace eng {

// The most objects one scene file may create, template copies included: far above
// any level (level 1 has about 1,500), far below what fills the memory.
inline constexpr size_t kMaxSceneObjects = 100000;

// "<assetsDir>/scene<N>.json"
std::string sceneFilePath(const std::string& assetsDir, int buildIndex);
// "<assetsDir>/templates/<name>.json"
std::string templateFilePath(const std::string& assetsDir, const std::string& name);

// Loads `<assetsDir>/scene<buildIndex>.json`; templates come from
// `<assetsDir>/templates/`.
std::unique_ptr<Scene> loadSceneFile(Engine& engine, const ComponentRegistry& registry,
                                     const std::string& assetsDir, int buildIndex);
// Loads a scene from parsed JSON; `fileName` is the name errors give.
std::unique_ptr<Scene> loadSceneJson(Engine& engine, const ComponentRegistry& registry,
                                     const Json& json, const std::string& fileName,
                                     const std::string& assetsDir, int buildIndex);
// Same, from JSON text (syntax errors included).
std::unique_ptr<Scene> loadSceneText(Engine& engine, const ComponentRegistry& registry,
                                     const std::string& text, const std::string& fileName,
                                     const std::string& assetsDir, int buildIndex);

// A factory for Engine::setSceneFactory that loads scene files from `assetsDir`.
// `registry` must outlive the engine.
Engine::SceneFactory sceneFileFactory(const ComponentRegistry& registry, std::string assetsDir);

}  // namespace eng

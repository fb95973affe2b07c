#pragma once
// A snapshot of the running scene as JSON: what a test, a designer or a bug report
// needs to see where things are without a picture. Every live object (templates
// kept aside for copies are left out) in tree order, with its name, path, tag,
// layer, active flags, world position and rotation, and each component as its type
// name with the designer fields as the inspector shows them:
//   {"time": 3.0, "frame": 180, "scene": 1, "sceneName": "Level 1",
//    "objects": [{"name": "Player", "path": "Player", "tag": "Player", "layer": 0,
//                 "active": true, "activeInHierarchy": true,
//                 "position": [x, y, z], "rotation": [x, y, z],
//                 "components": [{"type": "SpiderBase", "enabled": true, "speed": 3.5, ...}]}]}
// Rotations are Euler degrees applied z, then x, then y, as scene files write them.
#include "engine/core/Engine.h"
#include "engine/core/Json.h"

namespace eng {

Json sceneSnapshot(const Engine& engine);

}  // namespace eng

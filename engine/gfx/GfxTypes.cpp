/*
 * Adds the mesh, line, light and camera component types to the registry passed in, with one add
 * call for each type.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CameraNoise.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/VirtualCamera.h"

namespace eng {

void registerGfxTypes(ComponentRegistry& r) {
    r.add<MeshRenderer>();
    r.add<LineRenderer>();
    r.add<Light>();
    r.add<Camera>();
    r.add<VirtualCamera>();
    r.add<CameraNoise>();
}

}  // namespace eng

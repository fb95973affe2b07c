/*
 * Adds the mesh, line, light, camera and spinner component types to the registry passed in; each
 * type has its own add call, so a new one needs another line.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraNoise.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Spinner.h"
#include "engine/graphics/VirtualCamera.h"

namespace eng {

void registerGfxTypes(ComponentRegistry& r) {
    r.add<MeshRenderer>();
    r.add<LineRenderer>();
    r.add<Light>();
    r.add<Camera>();
    r.add<VirtualCamera>();
    r.add<CameraNoise>();
    r.add<Spinner>();
}

}  // namespace eng

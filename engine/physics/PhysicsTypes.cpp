/*
 * Registers the four collider types and Rigidbody with the component registry it is given.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Physics.h"

namespace eng {

void registerPhysicsTypes(ComponentRegistry& r) {
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<MeshCollider>();
    r.add<Rigidbody>();
}

}  // namespace eng

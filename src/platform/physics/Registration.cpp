/*
 * Hands the physics component classes to a ComponentRegistry, each under a text name spelled like
 * the class. Nothing is kept here between calls: the registry belongs to the caller, and one call
 * makes every registration.
 */
#include "platform/physics/Registration.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform::physics {

void RegisterComponents(ComponentRegistry& r) {
    r.Register<RigidBody>("RigidBody");
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<MeshCollider>("MeshCollider");
    r.Register<Joint>("Joint");
}

}  // namespace platform::physics

#pragma once
// Physics for the game's props and bodies, on Bullet: colliders (box, sphere,
// capsule; solid or trigger), rigid bodies with forces and impulses, trigger
// entry and exit reports that fast volumes cannot skip, ragdolls, a raycast.
// Bullet stays behind this facility. Not for character controllers.
#include "engine/physics/Collider.h"
#include "engine/physics/ITriggerHandler.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/RagdollDesc.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class ContentRegistry;

// BoxCollider, SphereCollider, CapsuleCollider, Rigidbody and Ragdoll with
// their fields, and the "ragdoll" asset kind.
void RegisterPhysicsContent(ContentRegistry& registry);

}  // namespace engine

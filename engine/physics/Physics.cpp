/*
 * Makes the colliders, Rigidbody and Ragdoll loadable from content, along with the ragdoll
 * descriptions that a Ragdoll refers to.
 */
#include "engine/physics/Physics.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"

namespace engine {

void RegisterPhysicsContent(ContentRegistry& registry) {
    registry.Enum<Axis>({{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}});
    registry.Component<BoxCollider>("BoxCollider")
        .Optional("isTrigger", &BoxCollider::isTrigger)
        .Optional("center", &BoxCollider::center)
        .Optional("size", &BoxCollider::size);
    registry.Component<SphereCollider>("SphereCollider")
        .Optional("isTrigger", &SphereCollider::isTrigger)
        .Optional("center", &SphereCollider::center)
        .Optional("radius", &SphereCollider::radius)
        .AtLeast(0)
        .AtMost(1000);
    // The height counts the caps: radius 0.5 and height 2 leave 1 between the cap centres. A
    // ragdoll file's capsule height leaves the caps out instead.
    registry.Component<CapsuleCollider>("CapsuleCollider")
        .Optional("isTrigger", &CapsuleCollider::isTrigger)
        .Optional("center", &CapsuleCollider::center)
        .Optional("radius", &CapsuleCollider::radius)
        .AtLeast(0)
        .AtMost(1000)
        .Optional("height", &CapsuleCollider::height)
        .AtLeast(0)
        .AtMost(1000)
        .Optional("direction", &CapsuleCollider::direction);
    registry.Component<Rigidbody>("Rigidbody")
        .Optional("mass", &Rigidbody::mass)
        .Optional("drag", &Rigidbody::drag)
        .Optional("angularDrag", &Rigidbody::angularDrag)
        .Optional("useGravity", &Rigidbody::useGravity)
        .Optional("isKinematic", &Rigidbody::isKinematic);
    // A driver may be left out, and the bodies are then simulated from the start.
    registry.Component<Ragdoll>("Ragdoll").Field("ragdoll", &Ragdoll::ragdoll).Optional("driver", &Ragdoll::driver);
    registry.Asset<RagdollDesc>("ragdoll", [](const AssetContext& ctx) {
        std::string text = ctx.loader->ReadText(ctx.path, ctx.path, "/");
        auto desc = RagdollDesc::Parse(text, ctx.path);
        // Parse uses the path only to report mistakes, so the description is given it here.
        desc.path = ctx.path;
        // Shared as const, the type Ragdoll::ragdoll holds, so that ragdolls using one description
        // cannot change it for each other.
        return std::make_shared<const RagdollDesc>(std::move(desc));
    });
}

}  // namespace engine

#pragma once
// A model's ragdoll: for the bones its description names it adds a collider
// and a Rigidbody to each bone node and joins them with limited joints. While
// the driver (e.g. the model's Animator) is enabled the bodies are kinematic
// and follow the animated bones, setting off no triggers (the figure has
// its own), and their settings and colliders are the ragdoll's: read again
// when it switches. Once the driver is disabled, or SetSimulated(true),
// they are simulated and the bones follow them. Limbs of one ragdoll do not
// collide with each other. Each time it goes limp its joints are set up again
// around the pose it has then, so that a held pose does not snap back towards
// the rest pose. Not an animation blender.
#include "engine/physics/RagdollDesc.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace physics_detail {
class PhysicsScene;
}

// The bodies exist from the Ragdoll's Awake on (or its Start, if the bones
// were not there yet): put it after the component that builds the model's
// nodes and before any that gathers the model's bodies in its Awake.
class Ragdoll : public Component {
public:
    std::shared_ptr<const RagdollDesc> ragdoll;
    // Bodies are kinematic while this is enabled; with none, they are simulated.
    // Read at every physics step.
    Ref<Component> driver;

    bool IsSimulated() const;
    // true: simulate whatever the driver; false: follow the driver again.
    void SetSimulated(bool simulated);

    // To every body, each as much (an impulse is mass dependent per body).
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Impulse);
    void AddImpulse(const glm::vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }

    const std::vector<Ref<Rigidbody>>& GetBodies() const { return _bodies; }
    // A body by its name in the description (the mannequin names them after their bones).
    Rigidbody* GetBody(std::string_view name) const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class physics_detail::PhysicsScene;
    void Build(bool lastTry);
    // Joins the bodies around the bones' current pose; hinge limits keep
    // counting from the pose the ragdoll was built in.
    void AddJoints();
    void RemoveJoints();
    // Called by the physics step before it moves anything.
    void SyncMode();

    std::vector<Ref<Rigidbody>> _bodies;
    std::vector<std::string> _names;
    std::vector<Ref<Collider>> _colliders;
    std::vector<int> _joints;
    // Per described joint: the child's rotation relative to its parent body when built.
    std::vector<glm::quat> _builtTurns;
    bool _built = false;
    bool _forceSimulated = false;
    int _appliedMode = -1;  // -1 none yet, 0 kinematic, 1 simulated
};

}  // namespace engine

#pragma once
// A virtual camera: a candidate pose for the real camera, ranked by an
// integer priority. It may follow a node (its position) and look at a node
// (its aim), each with an offset and damping; without targets it is just its
// own node's transform. It films nothing itself: a CameraBrain does.
#include "engine/camera_rig/CameraPose.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace engine {

class Node;

class VirtualCamera : public Component {
public:
    // Set at run time with SetPriority, so that a tie goes to the newest.
    int priority = 10;

    // The camera stands at follow's position + followOffset, the offset
    // turned by follow's world rotation (in the target's space, not scaled),
    // so that a camera behind a turning character stays behind it.
    Ref<Node> follow;
    glm::vec3 followOffset{0};
    // Per axis of the follow target's space: about the seconds the camera takes
    // to close a gap (99% of it); 0 is rigid.
    glm::vec3 followDamping{0};

    // The camera looks at lookAt's position + lookAtOffset (in the target's
    // space), y up. Without it the camera keeps its node's own rotation.
    Ref<Node> lookAt;
    glm::vec3 lookAtOffset{0};
    // Damping of the aim point, per axis of the look-at target's space.
    glm::vec3 lookAtDamping{0};

    // Lens, given to the real camera while this one is live.
    float fieldOfView = 60;
    float orthographicSize = 5;
    float nearClip = 0.1f;
    float farClip = 500;

    int GetPriority() const { return priority; }
    void SetPriority(int value);

    // What this camera shows now: its node's world pose and its lens.
    CameraPose GetPose() const;
    CameraLens GetLens() const;

    // Moves the node after its targets, damped over `deltaTime`. The rig calls
    // this once a frame for every enabled camera, live or not, so that a camera
    // blended from or to is never stale.
    void UpdateCamera(float deltaTime);
    // The next update places the camera on its targets at once, with no damping.
    void SnapToTargets() { _hasState = false; }

    // Rank among cameras of the same priority: later activation or priority change is higher.
    uint64_t GetActivationStamp() const { return _stamp; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class VirtualCameraRegistry;
    bool _hasState = false;
    glm::vec3 _aimPoint{0};
    uint64_t _stamp = 0;
    int _seenPriority = 0;
};

}  // namespace engine

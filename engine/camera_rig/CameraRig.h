#pragma once
// The virtual camera rig: virtual cameras with integer priorities, targets to
// follow and look at with damping, and the brain that makes the highest one
// live on the real Camera and blends between them. Not a renderer: the brain
// only moves the Camera's node and sets its lens.
#include "engine/camera_rig/CameraBrain.h"
#include "engine/camera_rig/CameraPose.h"
#include "engine/camera_rig/VirtualCamera.h"

namespace engine {

class ContentRegistry;

// Components: VirtualCamera (priority, follow, followOffset, followDamping,
// lookAt, lookAtOffset, lookAtDamping, fieldOfView, orthographicSize,
// nearClip, farClip), CameraBrain (blendTime). Every field is optional.
void RegisterCameraRigContent(ContentRegistry& registry);

}  // namespace engine

/*
 * Tells the content registry which fields of the two camera components a content file may set, and
 * under which names.
 */
#include "engine/camera_rig/CameraRig.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"

namespace engine {

void RegisterCameraRigContent(ContentRegistry& r) {
    // The strings are the keys content files use, so renaming one breaks existing files. priority
    // is bound as a plain field, without SetPriority; the camera registry notices such a change
    // when it next looks for the live camera.
    r.Component<VirtualCamera>("VirtualCamera")
        .Optional("priority", &VirtualCamera::priority)
        .Optional("follow", &VirtualCamera::follow)
        .Optional("followOffset", &VirtualCamera::followOffset)
        .Optional("followDamping", &VirtualCamera::followDamping)
        .Optional("lookAt", &VirtualCamera::lookAt)
        .Optional("lookAtOffset", &VirtualCamera::lookAtOffset)
        .Optional("lookAtDamping", &VirtualCamera::lookAtDamping)
        .Optional("fieldOfView", &VirtualCamera::fieldOfView)
        .Optional("orthographicSize", &VirtualCamera::orthographicSize)
        .Optional("nearClip", &VirtualCamera::nearClip)
        .Optional("farClip", &VirtualCamera::farClip);
    r.Component<CameraBrain>("CameraBrain").Optional("blendTime", &CameraBrain::blendTime);
}

}  // namespace engine

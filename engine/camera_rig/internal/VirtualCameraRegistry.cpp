#include "engine/camera_rig/internal/VirtualCameraRegistry.h"

#include "engine/camera_rig/VirtualCamera.h"

#include <algorithm>

namespace engine {

void VirtualCameraRegistry::Add(VirtualCamera& camera) {
    // Removing first prevents a double entry; Remove also drops references whose camera is gone.
    Remove(camera);
    _cameras.emplace_back(camera);
    Raise(camera);
}

void VirtualCameraRegistry::Remove(VirtualCamera& camera) {
    std::erase_if(_cameras, [&](const Ref<VirtualCamera>& r) { return !r || r.Get() == &camera; });
}

void VirtualCameraRegistry::Raise(VirtualCamera& camera) {
    camera._stamp = ++_nextStamp;
    camera._seenPriority = camera.priority;
}

void VirtualCameraRegistry::UpdateCameras(int64_t frame, float deltaTime) {
    if (frame == _updatedFrame) return;
    _updatedFrame = frame;
    // A copy, as a camera may enable or disable others; kept, so that a frame allocates none.
    _updating.assign(_cameras.begin(), _cameras.end());
    for (auto& r : _updating)
        if (auto* c = r.Get(); c && c->IsActiveAndEnabled()) c->UpdateCamera(deltaTime);
    _updating.clear();
}

VirtualCamera* VirtualCameraRegistry::FindLive() {
    // A priority written straight into the field still counts as a change.
    for (auto& r : _cameras)
        if (auto* c = r.Get(); c && c->priority != c->_seenPriority) Raise(*c);
    VirtualCamera* best = nullptr;
    for (auto& r : _cameras) {
        VirtualCamera* c = r.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (!best || c->priority > best->priority || (c->priority == best->priority && c->_stamp > best->_stamp))
            best = c;
    }
    return best;
}

}  // namespace engine

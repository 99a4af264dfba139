#pragma once
// The enabled virtual cameras of one world, for its brains. Internal to the
// camera rig: attached to the world by its first user.
#include "engine/core/Handle.h"
#include "engine/scene/World.h"

#include <cstdint>
#include <vector>

namespace engine {

class VirtualCamera;

class VirtualCameraRegistry final : public WorldModule {
public:
    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    // Ranks the camera newest among those of its priority.
    void Raise(VirtualCamera& camera);

    // Updates every enabled camera once per frame, however many brains ask.
    void UpdateCameras(int64_t frame, float deltaTime);
    // The enabled camera of highest priority (ties: the newest), or none.
    VirtualCamera* FindLive();

private:
    std::vector<Ref<VirtualCamera>> _cameras;
    std::vector<Ref<VirtualCamera>> _updating;
    uint64_t _nextStamp = 0;
    int64_t _updatedFrame = -1;
};

}  // namespace engine

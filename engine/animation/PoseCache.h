#pragma once
// Clip samples and layer poses that the animators of one world share: the
// followers of a column and mates spawned together play the same clip at the
// same time, so each sample and blend is worked out once a frame. An entry is
// a pure function of its key, so a shared pose is the pose the animator would
// have made itself, bit for bit. Not a player: the Animator decides what plays.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class AnimatorController;
struct AnimationClip;

class PoseCache {
public:
    // What one layer was sampled for: its state, the clip time and the layer weight.
    struct LayerKey {
        int state = -1;
        float time = 0, weight = 0;
        bool operator==(const LayerKey&) const = default;
    };
    // The bones one animator drives, in its target order, before any layer plays.
    struct RestPose {
        std::span<const char> found;  // 0 where the node was missing
        std::span<const glm::vec3> positions, scales;
        std::span<const glm::quat> rotations;
    };
    // The pose arrays one layer writes, one entry per target.
    struct PoseView {
        glm::vec3* positions;
        glm::quat* rotations;
        glm::vec3* scales;
        size_t count;
    };

    // Reserves room for a busy frame, so that the heap is not touched as the frames come.
    PoseCache();

    // The id of the rig, a controller on nodes with this rest pose: animators of one rig pose
    // alike for like keys. -1 once there are too many rigs to keep; such animators share nothing.
    int FindRig(const std::shared_ptr<const AnimatorController>& controller, const RestPose& rest);

    // One sample per channel of `clip` at `time`, as AnimationChannel::Sample gives it; good until
    // the next call. Clips are told apart by address, so ask only for clips of a rig's controller,
    // which the rig keeps loaded.
    const glm::vec4* GetSamples(const AnimationClip& clip, float time);

    // Copies the pose after the layers keyed by `keys` (layer 0 first) into `out`; false if none is kept.
    bool FindPose(int rig, std::span<const LayerKey> keys, const PoseView& out) const;
    void StorePose(int rig, std::span<const LayerKey> keys, const PoseView& pose);

    // Forgets the samples and poses (not the rigs); the storage is kept for the next frame.
    void Clear();

private:
    struct Rig {
        std::shared_ptr<const AnimatorController> controller;  // kept, so that its address stays its own
        size_t offset, count;                                  // into the rest arrays
    };
    struct SampleEntry {
        const AnimationClip* clip;
        uint32_t timeBits;
        uint32_t offset;  // into _samples
    };
    struct PoseEntry {
        uint64_t hash;
        int rig;
        uint32_t keyOffset, keyCount;  // into _keys
        uint32_t offset, count;        // into the pose arrays
    };

    static void Grow(std::vector<int>& slots, size_t entries);

    std::vector<Rig> _rigs;
    std::vector<char> _rigFound;
    std::vector<glm::vec3> _rigPositions, _rigScales;
    std::vector<glm::quat> _rigRotations;
    std::vector<SampleEntry> _sampleEntries;
    std::vector<int> _sampleSlots;  // open addressing into _sampleEntries, -1 empty
    std::vector<glm::vec4> _samples;
    std::vector<PoseEntry> _poseEntries;
    std::vector<int> _poseSlots;
    std::vector<LayerKey> _keys;
    std::vector<glm::vec3> _positions, _scales;
    std::vector<glm::quat> _rotations;
};

}  // namespace engine

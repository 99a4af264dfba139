#pragma once
// Plays a controller's states on the nodes below it: layer 0 is the base
// pose, higher layers override their masked nodes by their weight. States are
// played by name at a normalized time; parameters are set by integer id.
// Not a state machine with transitions: the game decides what plays.
//
// When it runs: once a frame in the Update phase, after the Update callbacks,
// their tasks and the Update hooks of lower order (tweens driving layer
// weights), before LateUpdate. So whatever the frame's Update work played is
// the pose LateUpdate code sees, and LateUpdate code may still change it. Play
// also poses the nodes at once, so a pose is right in the frame it was asked for.
#include "engine/animation/PoseCache.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimatorController;
struct AnimationChannel;

class Animator : public Component {
public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1;  // playback speed of every layer; 0 holds the pose

    // The id of a parameter name, the same in every controller. Look it up once.
    static int StringToHash(std::string_view name);

    // Jumps to the state at `normalizedTime` (0 its start, 1 its end) at once.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    // As Play, for a figure played every frame, mostly to where it is: there the layer only keeps
    // its time, and the nodes, which show that pose already, are not posed again. A bone someone
    // else moved since stays so until the pose changes, where Play would put it back at once.
    void Hold(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    void SetSpeed(float s) { speed = s; }
    float GetSpeed() const { return speed; }

    int GetLayerCount() const;
    // Layer 0 always counts fully; the weight of others is clamped to [0, 1].
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    // Time in the current state over its clip's length; past 1 on a looping state after a lap.
    float GetCurrentNormalizedTime(int layer) const;
    std::string_view GetCurrentStateName(int layer) const;

    void SetBool(int id, bool value);
    bool GetBool(int id) const;
    void SetFloat(int id, float value);
    float GetFloat(int id) const;

    // Advances the states by `deltaTime` of scaled time and poses the nodes.
    // The world's animation pass calls it; a disabled animator is not called
    // and leaves its nodes where they are (a model goes limp this way).
    void Advance(float deltaTime);
    // Looks the driven nodes up again by name, after the hierarchy below changed.
    void Rebind();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    struct LayerState {
        int state = 0;
        float time = 0;  // seconds into the state
        float weight = 1;
        bool jumped = false;  // played since the last Advance: keep the played time
    };
    struct Target {
        Ref<Node> node;
        glm::vec3 restPosition{0};
        glm::quat restRotation{1, 0, 0, 0};
        glm::vec3 restScale{1};
    };
    struct Binding {
        const AnimationChannel* channel;
        int channelIndex;  // in its clip, for the shared samples
        int target;
    };

    bool SetUp();
    bool IsSetUp() const { return controller && _setUpFor == controller.get(); }
    float GetValue(int index) const;
    bool Bind();
    void Pose();
    float SampleTime(int layer) const;
    int ParameterIndex(int id, bool isBool, const char* verb) const;

    const AnimatorController* _setUpFor = nullptr;
    std::vector<LayerState> _layers;
    std::vector<float> _values;  // parameter values, bools as 0 or 1
    std::vector<Target> _targets;
    std::vector<std::vector<std::vector<Binding>>> _bindings;  // [layer][state]
    // The pose after each layer, with what it was sampled for: a layer whose
    // state, time and weight are those of the last pose, on top of unchanged
    // layers below, is not sampled again (a held pose is asked for every frame).
    using LayerKey = PoseCache::LayerKey;
    struct LayerPose {
        std::vector<glm::vec3> positions, scales;
        std::vector<glm::quat> rotations;
    };
    std::vector<LayerKey> _layerKeys;  // one per layer, in a row as the shared poses are keyed
    std::vector<LayerKey> _lastKeys;   // those of the pose before, while the layers are played again
    std::vector<LayerPose> _layerPoses;
    bool _layerPosesValid = false;          // every layer's pose is that of its key
    std::vector<glm::quat> _poseRotations;  // the top layer's, normalized
    PoseCache* _cache = nullptr;            // the world's, shared with the other animators
    int _rig = -1;                          // in the cache; -1 shares no poses
    bool _bound = false;
    bool _dirty = true;  // the pose must be written even if no time passes
};

}  // namespace engine

/*
 * Plays controller states on scene nodes. Once a frame the world's pass calls Advance on each
 * active animator, which moves the layer times and calls Pose if something visible changed; Play
 * sets a layer and calls Pose directly. Pose binds channels to nodes, rebuilds the layer stack
 * from the lowest changed layer up, and writes the top layer to the nodes. The per-world cache
 * lets animators with equal rigs and layer keys share results, and a dirty flag forces a pose when
 * no time has passed.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace engine {

namespace {

// After the default-order Update hooks (tweens, every-frame streams).
constexpr int kAnimationHookOrder = 1000;

// The world's animation pass: advances every live animator once a frame.
class AnimatorPass : public WorldModule {
public:
    explicit AnimatorPass(World& world) : _world(world) {
        _hook = world.AddHook(
            FrameHook::Update, [this] { Run(); }, kAnimationHookOrder);
    }

    void Add(Animator& a) { _animators.emplace_back(a); }
    PoseCache& GetCache() { return _cache; }

private:
    void Run() {
        const float dt = _world.GetTime().GetDeltaTime();
        // Samples live a frame: enough for the animators that play alike, little to keep.
        _cache.Clear();
        bool dead = false;
        // The count is taken before the loop, so an animator added during the pass waits for the
        // next frame. Indexing stays valid if the vector grows, and dead entries are erased only
        // after the loop.
        for (size_t i = 0, n = _animators.size(); i < n; ++i) {
            Animator* a = _animators[i].Get();
            if (!a) {
                dead = true;
                continue;
            }
            if (a->IsActiveAndEnabled()) a->Advance(dt);
        }
        if (dead) std::erase_if(_animators, [](const Ref<Animator>& r) { return !r; });
    }

    World& _world;
    std::vector<Ref<Animator>> _animators;
    PoseCache _cache;
    rx::Subscription _hook;
};

struct ParameterTable {
    std::map<std::string, int, std::less<>> ids;
    // The empty name fills slot 0, so real ids start at 1 and ParameterName can return slot 0 for
    // an unknown id.
    std::vector<std::string> names{""};
};

ParameterTable& Parameters() {
    static ParameterTable table;
    return table;
}

const std::string& ParameterName(int id) {
    auto& t = Parameters();
    return id > 0 && id < static_cast<int>(t.names.size()) ? t.names[id] : t.names[0];
}

}  // namespace

// Ids are handed out in order of first request, not computed from the text: the first name gets 1,
// the next new one 2, and a repeat returns its old id. They can differ between runs, so they are
// not for saving.
int Animator::StringToHash(std::string_view name) {
    auto& t = Parameters();
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

void Animator::Awake() {
    auto& pass = GetWorld().AttachModule<AnimatorPass>();
    pass.Add(*this);
    _cache = &pass.GetCache();
}

void Animator::OnEnable() { _dirty = true; }

// Resets the playback state whenever the controller pointer differs from the one last set up:
// default states, layer weights and parameter values all come from the new controller. With the
// same controller it changes nothing, so callers can run it first every time.
bool Animator::SetUp() {
    if (!controller) return false;
    if (_setUpFor == controller.get()) return true;
    _setUpFor = controller.get();
    _layers.assign(controller->layers.size(), {});
    for (size_t i = 0; i < _layers.size(); ++i) {
        _layers[i].state = controller->layers[i].defaultState;
        _layers[i].weight = controller->layers[i].weight;
    }
    _values.clear();
    for (auto& p : controller->parameters) _values.push_back(p.defaultValue);
    // Bindings point into the old controller's clips and are indexed by its layers and states, so
    // they must be rebuilt before the next pose.
    _bound = false;
    _dirty = true;
    return true;
}

void Animator::Rebind() {
    _bound = false;
    _dirty = true;
}

// Resolves every channel of every state to a target index once, so Pose needs no name lookups.
// Targets are shared by all layers: two channels on one node name get the same index, which is
// what lets a higher layer blend over a lower one.
bool Animator::Bind() {
    if (_bound) return true;
    _layerPosesValid = false;
    _targets.clear();
    _bindings.clear();
    std::map<std::string, int, std::less<>> byName;
    Node& root = GetNode();
    bool found = false;
    for (auto& layer : controller->layers) {
        auto& perState = _bindings.emplace_back();
        for (auto& state : layer.states) {
            auto& list = perState.emplace_back();
            for (size_t c = 0; c < state.clip->channels.size(); ++c) {
                const auto& ch = state.clip->channels[c];
                // An empty mask lets the layer drive every node.
                if (!layer.mask.empty() && std::find(layer.mask.begin(), layer.mask.end(), ch.node) == layer.mask.end())
                    continue;
                auto it = byName.find(ch.node);
                if (it == byName.end()) {
                    Node* n = root.GetName() == ch.node ? &root : root.FindDescendant(ch.node);
                    Target t;
                    if (n) {
                        t.node = Ref<Node>(n);
                        // The rest pose is whatever the node holds at binding time, so a Rebind
                        // after posing takes the current transform as rest.
                        t.restPosition = n->GetLocalPosition();
                        t.restRotation = n->GetLocalRotation();
                        t.restScale = n->GetLocalScale();
                        found = true;
                    }
                    // Names without a node are entered too, so the search is not repeated for each
                    // channel, but they get no binding.
                    it = byName.emplace(ch.node, static_cast<int>(_targets.size())).first;
                    _targets.push_back(t);
                }
                if (_targets[it->second].node) list.push_back({&ch, static_cast<int>(c), it->second});
            }
        }
    }
    // Nothing found yet: the model may not be instantiated; try again next time.
    _bound = found || _targets.empty();
    _rig = -1;
    // Poses can be shared only between animators whose blending starts alike, so the rig is looked
    // up by controller, which targets exist, and their rest transforms.
    if (_bound && _cache) {
        const size_t n = _targets.size();
        std::vector<char> present(n);
        std::vector<glm::vec3> positions(n), scales(n);
        std::vector<glm::quat> rotations(n);
        for (size_t i = 0; i < n; ++i) {
            present[i] = _targets[i].node ? 1 : 0;
            positions[i] = _targets[i].restPosition;
            rotations[i] = _targets[i].restRotation;
            scales[i] = _targets[i].restScale;
        }
        _rig = _cache->FindRig(controller, {present, positions, scales, rotations});
    }
    return _bound;
}

// For a looping clip of 2 s, time 5 gives 5 - 2 * 2 = 1, time -0.5 gives 1.5, and exactly 2 stays
// 2. Other states are clamped to the clip.
float Animator::SampleTime(int layer) const {
    const auto& s = controller->layers[layer].states[_layers[layer].state];
    const float d = s.clip->duration;
    float t = _layers[layer].time;
    if (d <= 0) return 0;
    // A looping state wraps only past its end, so normalized time 1 shows the last frame.
    if (s.loop) return (t > d || t < 0) ? t - d * std::floor(t / d) : t;
    return std::clamp(t, 0.0f, d);
}

void Animator::Pose() {
    if (!Bind()) return;
    const size_t n = _targets.size();
    const size_t layers = _layers.size();
    if (_layerPoses.size() != layers) {
        _layerPoses.assign(layers, {});
        _layerKeys.assign(layers, {});
        _layerPosesValid = false;
    }
    // Finds the lowest layer whose key changed; the stored poses below it are reused. A layer of
    // weight 0 compares by a default key, so time passing on it unseen does not count as a change.
    size_t from = 0;
    for (; from < layers; ++from) {
        const float w = from == 0 ? 1.0f : std::clamp(_layers[from].weight, 0.0f, 1.0f);
        LayerKey key;
        if (w > 0) key = {_layers[from].state, SampleTime(static_cast<int>(from)), w};
        if (!_layerPosesValid || !(key == _layerKeys[from])) break;
    }
    const bool wasValid = _layerPosesValid;
    // The old keys are kept because the loop below overwrites them, and the rotation update
    // afterwards needs to know which states played before.
    _lastKeys.assign(_layerKeys.begin(), _layerKeys.end());
    for (size_t l = from; l < layers; ++l) {
        LayerPose& out = _layerPoses[l];
        auto& pos = out.positions;
        auto& rot = out.rotations;
        auto& scale = out.scales;
        pos.resize(n);
        rot.resize(n);
        scale.resize(n);
        const float w = l == 0 ? 1.0f : std::clamp(_layers[l].weight, 0.0f, 1.0f);
        _layerKeys[l] = {};
        if (w > 0) _layerKeys[l] = {_layers[l].state, SampleTime(static_cast<int>(l)), w};
        const PoseCache::PoseView view{pos.data(), rot.data(), scale.data(), n};
        // The key covers layers 0 to l, since the result after a layer depends on everything
        // beneath it.
        const std::span<const LayerKey> keys(_layerKeys.data(), l + 1);
        if (w > 0 && _cache && _cache->FindPose(_rig, keys, view)) continue;
        // Each layer starts from a full pose, rest for the base and the layer below for the
        // others, so nodes it does not drive pass through unchanged.
        if (l == 0) {
            for (size_t i = 0; i < n; ++i) {
                pos[i] = _targets[i].restPosition;
                rot[i] = _targets[i].restRotation;
                scale[i] = _targets[i].restScale;
            }
        } else {
            const LayerPose& below = _layerPoses[l - 1];
            std::copy(below.positions.begin(), below.positions.end(), pos.begin());
            std::copy(below.rotations.begin(), below.rotations.end(), rot.begin());
            std::copy(below.scales.begin(), below.scales.end(), scale.begin());
        }
        if (w <= 0) continue;
        const float t = _layerKeys[l].time;
        const auto& state = controller->layers[l].states[_layers[l].state];
        // Shared samples are indexed by the channel's place in its clip, not by its place in the
        // binding list, which a mask or a missing node may have shortened.
        const glm::vec4* samples = _cache && _rig >= 0 ? _cache->GetSamples(*state.clip, t) : nullptr;
        for (const auto& b : _bindings[l][_layers[l].state]) {
            const auto& ch = *b.channel;
            const glm::vec4 v = samples ? samples[b.channelIndex] : ch.Sample(t);
            switch (ch.path) {
                // The weight blends from the pose below to the sample: at weight 0.25, 4 below and
                // 8 sampled give 5. The base layer has weight 1 and so replaces the rest pose.
                case AnimationPath::Translation: pos[b.target] = glm::mix(pos[b.target], glm::vec3(v), w); break;
                case AnimationPath::Rotation:
                    rot[b.target] = glm::slerp(rot[b.target], AnimationChannel::ToRotation(v), w);
                    break;
                case AnimationPath::Scale: scale[b.target] = glm::mix(scale[b.target], glm::vec3(v), w); break;
            }
        }
        if (_cache) _cache->StorePose(_rig, keys, view);
    }
    if (layers == 0) {
        _dirty = false;
        return;
    }
    const LayerPose& top = _layerPoses[layers - 1];
    if (!wasValid || _poseRotations.size() != n) {
        _poseRotations.resize(n);
        for (size_t i = 0; i < n; ++i) _poseRotations[i] = glm::normalize(top.rotations[i]);
    } else {
        // Only the bones turned by a layer played again, now or before, can have turned: the rest
        // hold the pose of the layers below, or the rest pose.
        auto turned = [&](size_t layer, int state) {
            for (const auto& b : _bindings[layer][state])
                if (b.channel->path == AnimationPath::Rotation)
                    _poseRotations[b.target] = glm::normalize(top.rotations[b.target]);
        };
        for (size_t l = from; l < layers; ++l) {
            const LayerKey &now = _layerKeys[l], &before = _lastKeys[l];
            if (now.weight > 0) turned(l, now.state);
            // Bones of a state that was left, or whose layer fell to weight 0, must be refreshed
            // too, or they would keep its rotation. If the same state still plays, the line above
            // has already covered them.
            if (before.weight > 0 && !(now.weight > 0 && before.state == now.state)) turned(l, before.state);
        }
    }
    _layerPosesValid = true;
    for (size_t i = 0; i < n; ++i) {
        // A node destroyed since binding is skipped. The comparison below reads the node itself,
        // so a bone moved by other code is put back whenever Pose runs.
        Node* node = _targets[i].node.Get();
        if (!node) continue;
        const glm::vec3& p = top.positions[i];
        const glm::quat& q = _poseRotations[i];
        const glm::vec3& s = top.scales[i];
        // Unchanged nodes keep their transform version, so a held pose costs the renderer nothing.
        if (node->GetLocalPosition() == p && node->GetLocalRotation() == q && node->GetLocalScale() == s) continue;
        node->SetLocalTransform(p, q, s);
    }
    _dirty = false;
}

void Animator::Advance(float deltaTime) {
    if (!SetUp()) return;
    bool moved = false;
    for (size_t l = 0; l < _layers.size(); ++l) {
        auto& layer = _layers[l];
        // A freshly played layer sits out one advance, so the requested time is what the frame
        // shows. It does not count as moved either: Play has posed it already, or left the dirty
        // flag set.
        if (layer.jumped) {
            layer.jumped = false;
            continue;
        }
        const auto& s = controller->layers[l].states[layer.state];
        // The factors multiply: animator speed 1, state speed 2 and a parameter of 0.5 give rate
        // 1. A negative parameter index means the state has none.
        float rate = speed * s.speed * (s.speedParameter >= 0 ? _values[s.speedParameter] : 1.0f);
        if (rate == 0 || deltaTime == 0) continue;
        // The time is never wrapped here; SampleTime does that when reading, so laps stay visible
        // in the normalized time.
        layer.time += deltaTime * rate;
        // Layers of weight 0 move on unseen.
        moved = moved || l == 0 || layer.weight > 0;
    }
    if (moved || _dirty) Pose();
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!SetUp()) {
        Log::Warning("Animator.Play: no controller on {0}", GetNode().GetName());
        return;
    }
    int state = controller->FindState(layer, stateName);
    if (state < 0) {
        Log::Warning("Animator.Play: no state \"{0}\" on layer {1} of {2}", stateName, layer, controller->path);
        return;
    }
    auto& l = _layers[layer];
    l.state = state;
    l.time = normalizedTime * controller->layers[layer].states[state].clip->duration;
    l.jumped = true;
    _dirty = true;
    // When disabled, only the state and the dirty flag are set, and the first Advance after
    // enabling writes the pose.
    if (IsActiveAndEnabled()) Pose();
}

void Animator::Hold(std::string_view stateName, int layer, float normalizedTime) {
    // Posed, and nothing asked for since: the pose is that of the layers as they are.
    if (IsSetUp() && _layerPosesValid && !_dirty) {
        const int state = controller->FindState(layer, stateName);
        if (state >= 0 && state == _layers[layer].state) {
            // As Play would set it, compared by bits.
            const float time = normalizedTime * controller->layers[layer].states[state].clip->duration;
            // Equal bits mean the layer already shows this time, so posing is skipped. The jumped
            // flag is still needed: without it the next Advance would move the time, and the
            // following Hold would no longer match.
            if (std::memcmp(&time, &_layers[layer].time, sizeof time) == 0) {
                _layers[layer].jumped = true;
                return;
            }
        }
    }
    Play(stateName, layer, normalizedTime);
}

int Animator::GetLayerCount() const { return controller ? static_cast<int>(controller->layers.size()) : 0; }

void Animator::SetLayerWeight(int layer, float weight) {
    if (!SetUp() || layer < 0 || layer >= GetLayerCount()) {
        Log::Warning("Animator.SetLayerWeight: no layer {0}", layer);
        return;
    }
    if (_layers[layer].weight == weight) return;
    // Stored as given, since Pose clamps it when blending. The nodes change at the next pose, not
    // here.
    _layers[layer].weight = weight;
    _dirty = true;
}

float Animator::GetLayerWeight(int layer) const {
    if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers.size())) return 0;
    // Before set-up this answers with the controller's own weight, the value SetUp would copy.
    return IsSetUp() ? _layers[layer].weight : controller->layers[layer].weight;
}

float Animator::GetCurrentNormalizedTime(int layer) const {
    if (!IsSetUp() || layer < 0 || layer >= GetLayerCount()) return 0;
    float d = controller->layers[layer].states[_layers[layer].state].clip->duration;
    // Three seconds into a 2 s clip gives 1.5. States that do not loop also count past 1, though
    // their pose stays at the end.
    return d > 0 ? _layers[layer].time / d : 0.0f;
}

std::string_view Animator::GetCurrentStateName(int layer) const {
    if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers.size())) return {};
    const auto& l = controller->layers[layer];
    return l.states[IsSetUp() ? _layers[layer].state : l.defaultState].name;
}

// Turns a parameter id into an index valid for both the controller's parameters and _values, which
// SetUp fills in the same order. An unknown id or the wrong type logs a warning and gives -1.
int Animator::ParameterIndex(int id, bool isBool, const char* verb) const {
    int i = controller ? controller->FindParameter(id) : -1;
    if (i < 0) {
        Log::Warning("Animator.{0}: no parameter \"{1}\" in {2}", verb, ParameterName(id),
                     controller ? controller->path : "no controller");
        return -1;
    }
    if ((controller->parameters[i].type == AnimatorParameterType::Bool) != isBool) {
        Log::Warning("Animator.{0}: \"{1}\" is a {2} parameter", verb, ParameterName(id), isBool ? "float" : "bool");
        return -1;
    }
    return i;
}

float Animator::GetValue(int index) const {
    return IsSetUp() ? _values[index] : controller->parameters[index].defaultValue;
}

void Animator::SetBool(int id, bool value) {
    // SetUp runs before the write so that _values has an entry for this index. Setting a parameter
    // poses nothing; Advance reads it as a rate factor for states that name it.
    if (int i = ParameterIndex(id, true, "SetBool"); i >= 0 && SetUp()) _values[i] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(int id) const {
    int i = ParameterIndex(id, true, "GetBool");
    return i >= 0 && GetValue(i) != 0;
}

void Animator::SetFloat(int id, float value) {
    if (int i = ParameterIndex(id, false, "SetFloat"); i >= 0 && SetUp()) _values[i] = value;
}

float Animator::GetFloat(int id) const {
    int i = ParameterIndex(id, false, "GetFloat");
    return i >= 0 ? GetValue(i) : 0.0f;
}

}  // namespace engine

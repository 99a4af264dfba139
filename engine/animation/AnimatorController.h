#pragma once
// An animation controller as a content file describes it: parameters, and
// layers of states that each play one clip of the controller's model. Loaded
// once and shared by every Animator that uses it; holds no playback state.
//
// content/controllers/<name>.json:
//   {
//     "model": "models/mannequin.gltf",          the model whose clips the states play
//     "parameters": [ {"name": "run", "type": "bool", "default": false},
//                     {"name": "runMultiplier", "type": "float", "default": 1} ],
//     "layers": [
//       {"name": "Base",                          layer 0: its weight is always 1
//        "defaultState": "MusclePose",            optional, else the first state
//        "states": [ {"name": "MusclePose", "clip": "MusclePose", "speed": 1, "loop": false},
//                    {"name": "Run", "clip": "Run", "speedParameter": "runMultiplier"} ]},
//       {"name": "Foot", "weight": 0, "blending": "override",
//        "mask": ["Foot.L", "Foot.R"],            node names the layer drives; all when absent
//        "states": [ {"name": "FootFlutter", "clip": "FootFlutter"} ]}
//     ]
//   }
// "speed", "loop" (default true), "speedParameter" (a float parameter that
// scales the speed), "weight" (default 1) and "blending" ("override", the
// only kind) are optional.
#include "engine/animation/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class ModelAsset;
struct AssetContext;

enum class AnimatorParameterType { Bool, Float };

struct AnimatorParameter {
    std::string name;
    int id = 0;  // Animator::StringToHash(name)
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // bools as 0 or 1
};

struct AnimatorState {
    std::string name;
    std::string clipName;
    const AnimationClip* clip = nullptr;  // owned by the controller's model
    float speed = 1;
    bool loop = true;
    int speedParameter = -1;  // index into the parameters, or -1
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    std::vector<std::string> mask;  // empty: every node the layer's clips animate
    std::vector<AnimatorState> states;
    int defaultState = 0;
};

class AnimatorController {
public:
    std::string path;
    std::shared_ptr<const ModelAsset> model;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    int FindParameter(int id) const;                        // -1 when absent
    int FindState(int layer, std::string_view name) const;  // -1 when absent
};

// What a user of a controller plays by name rather than by clip: states of the
// base layer, how many layers it weighs, and the parameters it sets.
struct AnimatorControllerUse {
    std::string_view user;  // for messages, e.g. "the player"
    std::vector<std::string_view> states;
    int layers = 1;
    std::vector<std::pair<std::string_view, AnimatorParameterType>> parameters;
};

// "" when `controller` has all that `use` plays, else what it lacks, naming the state,
// layer or parameter and the controller's file, as the `expected` of a ContentError.
std::string FindMissingUse(const AnimatorController& controller, const AnimatorControllerUse& use);

// Reads and checks a controller file; its model is loaded through the
// context's loader (or directly when there is none). A state whose clip is
// not in the model, a mask naming a node the model lacks, a wrong JSON type
// or an unknown key throws a ContentError naming the file and the place.
std::shared_ptr<const AnimatorController> LoadAnimatorController(const AssetContext& ctx);

}  // namespace engine

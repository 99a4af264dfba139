/*
 * Turns a controller's JSON file into a checked AnimatorController and answers lookups on the
 * finished object. LoadAnimatorController reads and parses the text, then a ControllerParser walks
 * it: the model first, then the parameters, then the layers with their states. That order is
 * needed because masks and clips are looked up in the model, and speed parameters among the
 * parameters already stored. Every step carries the JSON place of its value along as a string, so
 * that a failure can name the spot. FindMissingUse works later, on a loaded controller, and
 * returns its complaint as text.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/animation/Animator.h"
#include "engine/animation/ModelAsset.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/FieldCodec.h"
#include "engine/content/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace engine {

using nlohmann::json;

// Searches by hashed name, not by text. The result counts in the same order as
// AnimatorState::speedParameter, so both index `parameters` directly.
int AnimatorController::FindParameter(int id) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
    // A layer out of range gives the same -1 as an unknown name, so callers such as FindMissingUse
    // need not check the layer count first.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Checks states, then the layer count, then parameters, and returns at the first lack, so one call
// reports one problem. A controller without layers fails on the first state asked for, since
// FindState then returns -1.
std::string FindMissingUse(const AnimatorController& controller, const AnimatorControllerUse& use) {
    const std::string whose = " that " + std::string(use.user) + " plays, found " + controller.path;
    for (auto state : use.states)
        if (controller.FindState(0, state) < 0)
            return "expected a controller with a state " + Quote(std::string(state)) + " on its first layer" + whose +
                   " which lacks it";
    if (static_cast<int>(controller.layers.size()) < use.layers)
        return "expected a controller with " + std::to_string(use.layers) + " layers" + whose + " which has " +
               std::to_string(controller.layers.size());
    // The parser made each id with the same StringToHash, so hashing the wanted name here is
    // enough to find the parameter.
    for (auto& [name, type] : use.parameters) {
        int i = controller.FindParameter(Animator::StringToHash(name));
        const char* kind = type == AnimatorParameterType::Bool ? "bool" : "float";
        // The test for -1 must come first, because it keeps the type test from indexing with -1.
        // The message below tells the two cases apart again.
        if (i < 0 || controller.parameters[i].type != type)
            return "expected a controller with a " + std::string(kind) + " parameter " + Quote(std::string(name)) +
                   whose + (i < 0 ? " which lacks it" : " where it is of another type");
    }
    return "";
}

namespace {

// Walks one parsed document. It keeps only a reference to the context, so it must not outlive the
// context it was given.
class ControllerParser {
public:
    explicit ControllerParser(const AssetContext& ctx) : _ctx(ctx) {}

    std::shared_ptr<AnimatorController> Parse(const json& root) {
        auto c = std::make_shared<AnimatorController>();
        c->path = _ctx.path;
        // An object that has keys, but none of these three, is taken for another kind of file. An
        // empty object passes this test and fails below at the missing "model" entry, and a value
        // that is no object fails in Object.
        if (root.is_object() && !root.empty() && !root.contains("model") && !root.contains("parameters") &&
            !root.contains("layers"))
            _ctx.FailKind("which holds none of a controller's keys (model, parameters, layers)");
        Object(root, "", {"model", "parameters", "layers"});
        // Has to come before the layers: Layer looks up mask nodes and State looks up clips
        // through c->model.
        c->model = LoadModel(Required(root, "", "model"), "/model");
        // A controller moves a figure by its bones: without a skinned mesh every figure would stand in T-pose.
        const auto& nodes = c->model->nodes;
        // One node must have both a skin and a mesh. A skin on one node and a plain mesh on
        // another do not count.
        if (std::none_of(nodes.begin(), nodes.end(), [](auto& n) { return n.skin >= 0 && !n.meshes.empty(); }))
            _ctx.Fail("/model",
                      "expected a model with a skinned mesh, found " + Quote(c->model->path) + " which has none");
        // Parameters are optional, but must be stored before any layer is read, since State
        // searches them for "speedParameter". Each call gets the controller as filled so far,
        // which is how a repeated name is found at its second use.
        if (root.contains("parameters")) {
            const auto& ps = Array(root["parameters"], "/parameters");
            for (size_t i = 0; i < ps.size(); ++i)
                c->parameters.push_back(Parameter(ps[i], "/parameters/" + std::to_string(i), *c));
        }
        const auto& ls = Array(Required(root, "", "layers"), "/layers");
        if (ls.empty()) _ctx.Fail("/layers", "expected at least one layer");
        for (size_t i = 0; i < ls.size(); ++i) c->layers.push_back(Layer(ls[i], "/layers/" + std::to_string(i), *c));
        return c;
    }

private:
    // The check must precede the lookup, because operator[] on a const json object is undefined
    // for a missing key. The reference returned points into the parsed document and lasts as long
    // as that does.
    const json& Required(const json& o, const std::string& at, const char* key) const {
        if (!o.contains(key)) _ctx.Fail(at.empty() ? "/" : at, std::string("expected a \"") + key + "\" entry");
        return o[key];
    }
    // Refuses keys outside the given list, so that a misspelt optional key is an error instead of
    // a silently used default.
    void Object(const json& o, const std::string& at, std::initializer_list<const char*> keys) const {
        if (!o.is_object()) _ctx.Fail(at.empty() ? "/" : at, "expected an object, found " + DescribeJson(o));
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            std::string list;
            // Runs through all keys even after a match, so that the list in the message is
            // complete.
            for (const char* k : keys) {
                known = known || it.key() == k;
                list += (list.empty() ? "" : ", ") + std::string(k);
            }
            if (!known)
                _ctx.Fail(at + "/" + it.key(),
                          "expected one of " + list + ", found an unknown key" +
                              DidYouMean(it.key(), std::vector<std::string>(keys.begin(), keys.end())));
        }
    }
    const json& Array(const json& v, const std::string& at) const {
        if (!v.is_array()) _ctx.Fail(at, "expected an array, found " + DescribeJson(v));
        return v;
    }
    // An empty string is refused like a wrong type, so names, paths and clip names read through
    // here have at least one character.
    std::string String(const json& v, const std::string& at) const {
        if (!v.is_string() || v.get<std::string>().empty())
            _ctx.Fail(at, "expected a non-empty string, found " + DescribeJson(v));
        return v.get<std::string>();
    }
    float Number(const json& v, const std::string& at, const NumberRule& rule = {}) const {
        return ReadNumber(v, _ctx.path, at, rule);
    }
    bool Bool(const json& v, const std::string& at) const {
        if (!v.is_boolean()) _ctx.Fail(at, "expected true or false, found " + DescribeJson(v));
        return v.get<bool>();
    }

    // With a loader, the cast relies on it returning the type asked for by typeid. Without one,
    // the model is read directly through a context of its own, and the probe comes first so that a
    // missing file is reported at the controller's "/model" entry.
    std::shared_ptr<const ModelAsset> LoadModel(const json& v, const std::string& at) const {
        std::string path = String(v, at);
        if (_ctx.loader)
            return std::static_pointer_cast<const ModelAsset>(
                _ctx.loader->LoadAssetOf(typeid(ModelAsset), path, _ctx.path, at));
        AssetContext model{_ctx.contentRoot, path, _ctx.contentRoot + "/" + path, nullptr};
        std::ifstream probe(model.fullPath);
        if (!probe) _ctx.Fail(at, "expected an existing model file, found \"" + path + "\" which does not exist");
        return LoadModelAsset(model);
    }

    AnimatorParameter Parameter(const json& v, const std::string& at, const AnimatorController& c) const {
        Object(v, at, {"name", "type", "default"});
        AnimatorParameter p;
        p.name = String(Required(v, at, "name"), at + "/name");
        // Compares with the parameters stored before this one, which do not yet include it.
        for (auto& other : c.parameters)
            if (other.name == p.name)
                _ctx.Fail(at + "/name", "expected a parameter name used once, found \"" + p.name + "\" again");
        p.id = Animator::StringToHash(p.name);
        std::string type = String(Required(v, at, "type"), at + "/type");
        if (type == "bool")
            p.type = AnimatorParameterType::Bool;
        else if (type == "float")
            p.type = AnimatorParameterType::Float;
        else
            _ctx.Fail(at + "/type", "expected \"bool\" or \"float\", found \"" + type + "\"");
        // The type has to be known by now, as it picks the reader. A bool default of true is
        // stored as 1 and false as 0, so both types share one float field.
        if (v.contains("default"))
            p.defaultValue = p.type == AnimatorParameterType::Bool ? (Bool(v["default"], at + "/default") ? 1.0f : 0.0f)
                                                                   : Number(v["default"], at + "/default");
        return p;
    }

    AnimatorLayer Layer(const json& v, const std::string& at, const AnimatorController& c) const {
        Object(v, at, {"name", "weight", "blending", "mask", "states", "defaultState"});
        AnimatorLayer layer;
        layer.name = String(Required(v, at, "name"), at + "/name");
        if (v.contains("weight")) layer.weight = Number(v["weight"], at + "/weight", NumberRule::Unit());
        // Only checked, not stored: "override" is the one kind there is, so the layer has nothing
        // to remember.
        if (v.contains("blending")) {
            std::string b = String(v["blending"], at + "/blending");
            if (b != "override") _ctx.Fail(at + "/blending", "expected \"override\", found \"" + b + "\"");
        }
        // Mask entries are kept as names, but each must exist in the model. An empty array leaves
        // the same empty mask as no entry at all.
        if (v.contains("mask")) {
            const auto& m = Array(v["mask"], at + "/mask");
            for (size_t i = 0; i < m.size(); ++i) {
                std::string name = String(m[i], at + "/mask/" + std::to_string(i));
                if (c.model->FindNode(name) < 0)
                    _ctx.Fail(at + "/mask/" + std::to_string(i), "expected a node of " + c.model->path + ", found " +
                                                                     Quote(name) + " which it lacks" +
                                                                     c.model->NearestNode(name));
                layer.mask.push_back(name);
            }
        }
        const auto& ss = Array(Required(v, at, "states"), at + "/states");
        if (ss.empty()) _ctx.Fail(at + "/states", "expected at least one state");
        for (size_t i = 0; i < ss.size(); ++i) {
            auto s = State(ss[i], at + "/states/" + std::to_string(i), c);
            for (auto& other : layer.states)
                if (other.name == s.name)
                    _ctx.Fail(at + "/states/" + std::to_string(i) + "/name",
                              "expected a state name used once in the layer, found \"" + s.name + "\" again");
            layer.states.push_back(std::move(s));
        }
        // Without this entry the index stays 0, the first state, which exists because an empty
        // list was refused above.
        if (v.contains("defaultState")) {
            std::string name = String(v["defaultState"], at + "/defaultState");
            // The -1 marks "not found yet" and replaces the default of 0, which would otherwise
            // hide an unknown name.
            layer.defaultState = -1;
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == name) layer.defaultState = static_cast<int>(i);
            if (layer.defaultState < 0) {
                std::vector<std::string> names;
                for (auto& s : layer.states) names.push_back(s.name);
                _ctx.Fail(at + "/defaultState",
                          "expected a state of this layer, found " + Quote(name) + DidYouMean(name, names));
            }
        }
        return layer;
    }

    AnimatorState State(const json& v, const std::string& at, const AnimatorController& c) const {
        Object(v, at, {"name", "clip", "speed", "loop", "speedParameter"});
        AnimatorState s;
        s.name = String(Required(v, at, "name"), at + "/name");
        // Tested here instead of through Required so that the message can name the model the clip
        // should come from.
        if (!v.contains("clip")) _ctx.Fail(at, "expected a \"clip\" entry naming a clip of " + c.model->path);
        s.clipName = String(v["clip"], at + "/clip");
        // Points into the model's own clip list. The controller holds the model by shared pointer,
        // which keeps the clip alive as long as the controller.
        s.clip = c.model->FindClip(s.clipName);
        if (!s.clip) {
            std::string names;
            for (auto& clip : c.model->clips) names += (names.empty() ? "" : ", ") + clip.name;
            _ctx.Fail(at + "/clip", "expected a clip of " + c.model->path + " (" +
                                        (names.empty() ? "it has none" : names) + "), found " + Quote(s.clipName) +
                                        c.model->NearestClip(s.clipName));
        }
        if (v.contains("speed")) s.speed = Number(v["speed"], at + "/speed");
        if (v.contains("loop")) s.loop = Bool(v["loop"], at + "/loop");
        if (v.contains("speedParameter")) {
            std::string name = String(v["speedParameter"], at + "/speedParameter");
            // Both name and type must match, so a bool of that name is reported as missing. Names
            // are unique, so one parameter at most can match.
            for (size_t i = 0; i < c.parameters.size(); ++i)
                if (c.parameters[i].name == name && c.parameters[i].type == AnimatorParameterType::Float)
                    s.speedParameter = static_cast<int>(i);
            if (s.speedParameter < 0)
                _ctx.Fail(at + "/speedParameter",
                          "expected a float parameter of this controller, found \"" + name + "\"");
        }
        return s;
    }

    const AssetContext& _ctx;
};

}  // namespace

std::shared_ptr<const AnimatorController> LoadAnimatorController(const AssetContext& ctx) {
    // Binary mode hands the bytes to the JSON parser as they are in the file, without line-end
    // translation.
    std::ifstream in(ctx.fullPath, std::ios::binary);
    if (!in) ctx.Fail("/", "expected an existing controller file");
    std::stringstream ss;
    ss << in.rdbuf();
    json root = ParseJsonText(ss.str(), ctx.path);
    return ControllerParser(ctx).Parse(root);
}

}  // namespace engine

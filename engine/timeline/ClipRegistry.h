#pragma once
// The clip types that timeline files may name, with their fields, as the
// content registry does for components. For registration code only: it reads
// JSON, so keep it out of game headers. Field types: ExposedReference ("@name"
// of one of the timeline's bindings) and the plain types of the content loader.
#include "engine/content/FieldCodec.h"
#include "engine/timeline/PlayableAsset.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

struct ClipTypeInfo {
    std::string name;
    std::function<std::unique_ptr<PlayableAsset>()> create;
    // The parse context knows the timeline's bindings as ids.
    std::vector<FieldDescOf<PlayableAsset>> fields;
};

template <class T>
using ClipTypeBuilder = FieldsBuilder<T, PlayableAsset>;

class ClipRegistry {
public:
    // Keys of a clip in a timeline file that belong to the timeline, not to the clip type.
    static bool IsReservedKey(const std::string& key) {
        return key == "type" || key == "start" || key == "duration" || key == "hold";
    }

    template <class T>
    ClipTypeBuilder<T> Clip(std::string name);

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& [name, _] : _types) out.push_back(name);
        return out;
    }
    const ClipTypeInfo* Find(const std::string& name) const {
        auto it = _types.find(name);
        return it == _types.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, ClipTypeInfo> _types;
};

namespace timeline_detail {

// Clip definitions are loaded once and shared, so plain fields never see a scene.
class NoReferences : public ReferenceResolver {
public:
    Node* ResolveNode(int) const override { return nullptr; }
};

}  // namespace timeline_detail

// "@name" of one of the timeline's bindings.
template <>
struct FieldCodec<ExposedReference> {
    static constexpr bool custom = true;
    static Producer<ExposedReference> Parse(const nlohmann::json& v, const std::string& where, ParseContext& ctx) {
        ctx.ResolveId(v, where, "a binding");
        return Constant(ExposedReference{v.template get<std::string>().substr(1)});
    }
};

template <class T>
ClipTypeBuilder<T> ClipRegistry::Clip(std::string name) {
    static_assert(std::is_base_of_v<PlayableAsset, T>);
    auto& info = _types[name];
    info.name = name;
    info.fields.clear();
    info.create = [] { return std::unique_ptr<PlayableAsset>(new T()); };
    return ClipTypeBuilder<T>(info.fields, info.name, &ClipRegistry::IsReservedKey);
}

}  // namespace engine

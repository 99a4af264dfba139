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

struct ClipFieldSpec {
    std::string name;
    bool required = true;
    using Applier = std::function<void(PlayableAsset&)>;
    // Checks `value` at JSON path `where`; the context knows the timeline's bindings as ids.
    std::function<Applier(const nlohmann::json& value, const std::string& where, ParseContext& ctx)> parse;
};

struct ClipTypeInfo {
    std::string name;
    std::function<std::unique_ptr<PlayableAsset>()> create;
    std::vector<ClipFieldSpec> fields;
};

template <class T>
class ClipTypeBuilder;

class ClipRegistry {
public:
    // Keys of a clip in a timeline file that belong to the timeline, not to the clip type.
    static bool IsReservedKey(const std::string& key) {
        return key == "type" || key == "start" || key == "duration" || key == "hold";
    }

    template <class T>
    ClipTypeBuilder<T> Clip(std::string name);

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

template <class F>
F ParseClipField(const nlohmann::json& v, const std::string& where, ParseContext& ctx) {
    static_assert(!IsRef<F>::value, "a clip names scene nodes through ExposedReference, not Ref");
    if constexpr (std::is_same_v<F, ExposedReference>) {
        ctx.ResolveId(v, where, "a binding");
        return ExposedReference{v.template get<std::string>().substr(1)};
    } else {
        return ParseField<F>(v, where, ctx)(NoReferences{});
    }
}

}  // namespace timeline_detail

template <class T>
class ClipTypeBuilder {
public:
    explicit ClipTypeBuilder(ClipTypeInfo& info) : _info(info) {}

    template <class F, class C>
    ClipTypeBuilder& Field(std::string name, F C::*member) {
        return Add(std::move(name), member, true);
    }
    template <class F, class C>
    ClipTypeBuilder& Optional(std::string name, F C::*member) {
        return Add(std::move(name), member, false);
    }

private:
    template <class F, class C>
    ClipTypeBuilder& Add(std::string name, F C::*member, bool required) {
        static_assert(std::is_base_of_v<C, T>);
        if (ClipRegistry::IsReservedKey(name))
            throw std::invalid_argument("clip field \"" + name + "\" of " + _info.name + " is a timeline key");
        ClipFieldSpec field;
        field.name = std::move(name);
        field.required = required;
        field.parse = [member](const nlohmann::json& v, const std::string& where, ParseContext& ctx) -> ClipFieldSpec::Applier {
            F value = timeline_detail::ParseClipField<F>(v, where, ctx);
            return [member, value](PlayableAsset& asset) { static_cast<T&>(asset).*member = value; };
        };
        _info.fields.push_back(std::move(field));
        return *this;
    }
    ClipTypeInfo& _info;
};

template <class T>
ClipTypeBuilder<T> ClipRegistry::Clip(std::string name) {
    static_assert(std::is_base_of_v<PlayableAsset, T>);
    auto& info = _types[name];
    info.name = name;
    info.fields.clear();
    info.create = [] { return std::unique_ptr<PlayableAsset>(new T()); };
    return ClipTypeBuilder<T>(info);
}

}  // namespace engine

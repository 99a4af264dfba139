#pragma once
// How each C++ field type is read from JSON and checked. Internal to the
// content loader and the registrations; include ContentRegistry.h instead.
#include "engine/content/ContentRegistry.h"
#include "engine/scene/Node.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <type_traits>

namespace engine {

class ContentLoader;

// What the parser of one file knows while it checks fields.
class ParseContext {
public:
    ContentRegistry& registry;
    ContentLoader& loader;
    std::string file;
    // "@id" -> node index in the file, and the registered types on that node.
    std::map<std::string, int> ids;
    std::vector<std::vector<const ComponentTypeInfo*>> nodeTypes;

    [[noreturn]] void Fail(const std::string& where, const std::string& expected) const {
        throw ContentError(file, where, expected);
    }
    int ResolveId(const nlohmann::json& v, const std::string& where, const char* what) const;
    std::shared_ptr<const void> LoadAsset(std::type_index type, const nlohmann::json& v, const std::string& where);
    std::shared_ptr<const Template> LoadTemplate(const nlohmann::json& v, const std::string& where);
};

std::string DescribeJson(const nlohmann::json& v);

template <class F>
using Producer = std::function<F(const ReferenceResolver&)>;

template <class F>
struct IsVector : std::false_type {};
template <class F>
struct IsVector<std::vector<F>> : std::true_type {};
template <class F>
struct IsRef : std::false_type {};
template <class F>
struct IsRef<Ref<F>> : std::true_type {};
template <class F>
struct IsSharedConst : std::false_type {};
template <class F>
struct IsSharedConst<std::shared_ptr<const F>> : std::true_type {};

template <class F>
Producer<F> Constant(F v) {
    return [v](const ReferenceResolver&) { return v; };
}

float ParseFloat(const nlohmann::json& v, const std::string& where, ParseContext& ctx);
glm::vec4 ParseVector(const nlohmann::json& v, const std::string& where, ParseContext& ctx, int n);
glm::vec4 ParseColor(const nlohmann::json& v, const std::string& where, ParseContext& ctx);
glm::quat ParseEuler(const nlohmann::json& v, const std::string& where, ParseContext& ctx);

template <class F>
Producer<F> ParseField(const nlohmann::json& v, const std::string& where, ParseContext& ctx) {
    using nlohmann::json;
    if constexpr (std::is_same_v<F, bool>) {
        if (!v.is_boolean()) ctx.Fail(where, "expected true or false, found " + DescribeJson(v));
        return Constant(v.get<bool>());
    } else if constexpr (std::is_enum_v<F>) {
        auto* names = ctx.registry.FindEnum(typeid(F));
        if (names && v.is_string()) {
            for (auto& [n, e] : *names)
                if (n == v.get<std::string>()) return Constant(static_cast<F>(e));
        }
        if (v.is_number_integer()) return Constant(static_cast<F>(v.get<int>()));
        std::string options;
        if (names)
            for (auto& [n, e] : *names) options += (options.empty() ? "" : ", ") + n;
        ctx.Fail(where, "expected one of " + options + ", found " + DescribeJson(v));
    } else if constexpr (std::is_integral_v<F>) {
        if (!v.is_number_integer()) ctx.Fail(where, "expected an integer, found " + DescribeJson(v));
        return Constant(static_cast<F>(v.get<long long>()));
    } else if constexpr (std::is_floating_point_v<F>) {
        return Constant(static_cast<F>(ParseFloat(v, where, ctx)));
    } else if constexpr (std::is_same_v<F, std::string>) {
        if (!v.is_string()) ctx.Fail(where, "expected a string, found " + DescribeJson(v));
        return Constant(v.get<std::string>());
    } else if constexpr (std::is_same_v<F, glm::vec2>) {
        return Constant(glm::vec2(ParseVector(v, where, ctx, 2)));
    } else if constexpr (std::is_same_v<F, glm::vec3>) {
        return Constant(glm::vec3(ParseVector(v, where, ctx, 3)));
    } else if constexpr (std::is_same_v<F, glm::vec4>) {
        return Constant(ParseColor(v, where, ctx));
    } else if constexpr (std::is_same_v<F, glm::quat>) {
        return Constant(ParseEuler(v, where, ctx));
    } else if constexpr (std::is_same_v<F, Ref<Node>>) {
        int index = ctx.ResolveId(v, where, "a node");
        return [index](const ReferenceResolver& r) { return Ref<Node>(r.ResolveNode(index)); };
    } else if constexpr (IsRef<F>::value) {
        using T = std::remove_cvref_t<decltype(*std::declval<F>().Get())>;
        int index = ctx.ResolveId(v, where, "a component");
        bool found = false;
        for (auto* info : ctx.nodeTypes[index]) found = found || ctx.registry.template IsA<T>(*info);
        if (!found) ctx.Fail(where, "expected a reference to a node with a " + ctx.registry.GetTypeName(typeid(T)) +
                                        " component, found " + DescribeJson(v) + " which has none");
        return [index](const ReferenceResolver& r) {
            Node* n = r.ResolveNode(index);
            return F(n ? n->GetComponent<T>() : nullptr);
        };
    } else if constexpr (std::is_same_v<F, std::shared_ptr<const Template>>) {
        return Constant(ctx.LoadTemplate(v, where));
    } else if constexpr (IsSharedConst<F>::value) {
        using A = typename F::element_type;
        auto asset = std::static_pointer_cast<const A>(ctx.LoadAsset(typeid(A), v, where));
        return Constant(asset);
    } else if constexpr (IsVector<F>::value) {
        using E = typename F::value_type;
        if (!v.is_array()) ctx.Fail(where, "expected an array, found " + DescribeJson(v));
        std::vector<Producer<E>> items;
        for (size_t i = 0; i < v.size(); ++i) items.push_back(ParseField<E>(v[i], where + "/" + std::to_string(i), ctx));
        return [items](const ReferenceResolver& r) {
            F out;
            out.reserve(items.size());
            for (auto& p : items) out.push_back(p(r));
            return out;
        };
    } else {
        static_assert(sizeof(F) == 0, "field type not supported by the content loader");
    }
}

template <class T>
class ComponentTypeBuilder {
public:
    ComponentTypeBuilder(ContentRegistry& r, ComponentTypeInfo& info) : _registry(r), _info(info) {}

    template <class F, class C>
    ComponentTypeBuilder& Field(std::string name, F C::*member) {
        return Add(std::move(name), member, true);
    }
    template <class F, class C>
    ComponentTypeBuilder& Optional(std::string name, F C::*member) {
        return Add(std::move(name), member, false);
    }

private:
    template <class F, class C>
    ComponentTypeBuilder& Add(std::string name, F C::*member, bool required) {
        static_assert(std::is_base_of_v<C, T>);
        FieldSpec field;
        field.name = name;
        field.required = required;
        field.parse = [member](const nlohmann::json& v, const std::string& where, ParseContext& ctx) -> FieldSpec::Applier {
            auto produce = ParseField<F>(v, where, ctx);
            return [member, produce](Component& c, const ReferenceResolver& r) {
                static_cast<T&>(c).*member = produce(r);
            };
        };
        _info.fields.push_back(std::move(field));
        return *this;
    }
    ContentRegistry& _registry;
    ComponentTypeInfo& _info;
};

template <class T>
ComponentTypeBuilder<T> ContentRegistry::Component(std::string name) {
    auto& info = _components[name];
    info.name = name;
    info.type = typeid(T);
    info.fields.clear();
    info.create = [] { return std::unique_ptr<engine::Component>(new T()); };
    info.add = [](Node& n) -> engine::Component& { return n.AddComponent<T>(); };
    return ComponentTypeBuilder<T>(*this, info);
}

template <class T>
bool ContentRegistry::IsA(const ComponentTypeInfo& info) const {
    auto key = std::make_pair(info.name, std::type_index(typeid(T)));
    auto it = _isA.find(key);
    if (it != _isA.end()) return it->second;
    auto probe = info.create();
    bool result = dynamic_cast<T*>(probe.get()) != nullptr;
    _isA[key] = result;
    return result;
}

}  // namespace engine

#pragma once
// What content may contain: component types by name with their fields, and
// asset kinds (materials, models, controllers, ...) with their loaders.
// Every facility registers its own types; the loader checks scene and
// template files against this and refuses bad content with a ContentError.
// Sources that register types include FieldCodec.h too, for the builders.
// Field syntax in JSON, by C++ field type:
//   bool, int, float, double, std::string   plain JSON values
//   glm::vec2/vec3/vec4                      [x, y, (z, (w))]
//   glm::quat                                Euler degrees [x, y, z]
//   Color (glm::vec4 via ColorField)         [r, g, b, a] or "#rrggbb(aa)"
//   Ref<Node>                                "@id" of a node in the same file
//   Ref<T> (T a component or interface)      "@id": the node's first component that is a T
//   std::shared_ptr<const Template>          "path/to/template.json" (content relative)
//   std::shared_ptr<const A> (a registered asset kind)   "path/to/asset"
//   std::vector<F> of any of these           [ ... ]
//   enums registered with EnumNames<E>       "Name"
#include "engine/content/ContentError.h"
#include "engine/core/Handle.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Node;
class Component;
class Template;

class ContentRegistry;
class ContentLoader;

namespace content_detail {
struct FieldBinding;
}

// Resolves "@id" references while a template is instantiated.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    virtual Node* ResolveNode(int index) const = 0;
};

// Describes one field of a registered type (a component, a timeline clip) to
// the loader: check its JSON, then apply the value to a new object.
template <class Base>
struct FieldDescOf {
    std::string name;
    bool required = true;
    using Applier = std::function<void(Base&, const ReferenceResolver&)>;
    // Checks `value` at JSON path `where` and returns an applier; throws ContentError on bad data.
    std::function<Applier(const nlohmann::json& value, const std::string& where, class ParseContext& ctx)> parse;
};
using FieldDesc = FieldDescOf<Component>;

struct ComponentTypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    // Adds the component to a node (binding its per-frame callbacks).
    std::function<Component&(Node&)> add;
    std::vector<FieldDesc> fields;
};

// What a check across the components of one node may say, naming the file and
// the field at fault. Other files it names go into the message.
class NodeCheckContext {
public:
    NodeCheckContext(std::string file, std::vector<std::pair<const Component*, std::string>> places,
                     ContentLoader* loader = nullptr)
        : _file(std::move(file)), _places(std::move(places)), _loader(loader) {}
    const std::string& GetFile() const { return _file; }
    // The JSON path of `field` of the component `c` in the file.
    std::string Where(const Component& c, const std::string& field) const;
    [[noreturn]] void Fail(const Component& c, const std::string& field, const std::string& expected) const;
    // For optional fields: one warning naming the file and the field.
    void Warn(const Component& c, const std::string& field, const std::string& expected) const;
    // One warning about another file (a model the node uses), at `where` in it.
    void WarnOf(const std::string& file, const std::string& where, const std::string& text) const;

private:
    std::string _file;
    std::vector<std::pair<const Component*, std::string>> _places;
    ContentLoader* _loader;
};

template <class T, class Base>
class FieldsBuilder;
template <class T>
using ComponentTypeBuilder = FieldsBuilder<T, Component>;

class ContentRegistry {
public:
    template <class T>
    ComponentTypeBuilder<T> Component(std::string name);

    template <class A>
    void Asset(std::string kind, std::function<std::shared_ptr<const A>(const AssetContext&)> load) {
        AssetKind k;
        k.kind = std::move(kind);
        k.load = [load](const AssetContext& ctx) -> std::shared_ptr<const void> { return load(ctx); };
        _assets[typeid(A)] = std::move(k);
    }

    template <class E>
    void Enum(std::vector<std::pair<std::string, E>> names) {
        std::vector<std::pair<std::string, int>> v;
        for (auto& [n, e] : names) v.emplace_back(n, static_cast<int>(e));
        _enums[typeid(E)] = std::move(v);
    }

    // A check between the first A and the first B on one node (e.g. a ragdoll's
    // bones against the model beside it), run on every file before anything is
    // built. The components passed are stand-ins with the file's values; their
    // references to other nodes are null.
    template <class A, class B>
    void CheckNode(std::function<void(const A&, const B&, const NodeCheckContext&)> check) {
        NodeCheck entry;
        entry.finds = [](const ContentRegistry& r, const std::vector<const ComponentTypeInfo*>& types) {
            bool a = false, b = false;
            for (auto* t : types) {
                a = a || r.IsA<A>(*t);
                b = b || r.IsA<B>(*t);
            }
            return a && b;
        };
        entry.run = [check](const std::vector<const engine::Component*>& on, const NodeCheckContext& ctx) {
            const A* a = nullptr;
            const B* b = nullptr;
            for (auto* c : on) {
                if (!a) a = dynamic_cast<const A*>(c);
                if (!b) b = dynamic_cast<const B*>(c);
            }
            if (a && b) check(*a, *b, ctx);
        };
        _nodeChecks.push_back(std::move(entry));
    }
    struct NodeCheck {
        // Whether a node with components of these types holds an A and a B: only then
        // are stand-ins worth making.
        std::function<bool(const ContentRegistry&, const std::vector<const ComponentTypeInfo*>&)> finds;
        std::function<void(const std::vector<const engine::Component*>&, const NodeCheckContext&)> run;
    };
    const std::vector<NodeCheck>& GetNodeChecks() const { return _nodeChecks; }

    const ComponentTypeInfo* FindComponent(const std::string& name) const;
    // A type as content names it: its registered component name, else its C++ name without namespaces.
    std::string GetTypeName(std::type_index type) const;
    std::vector<std::string> ComponentNames() const;

    struct AssetKind {
        std::string kind;
        std::function<std::shared_ptr<const void>(const AssetContext&)> load;
    };
    const AssetKind* FindAsset(std::type_index t) const;
    const std::vector<std::pair<std::string, int>>* FindEnum(std::type_index t) const;

    // Whether a component of registered type `typeName` is a T (for "@id" component references).
    template <class T>
    bool IsA(const ComponentTypeInfo& info) const;

    // A facility's own table of types that lives with this registry (e.g. the
    // timeline's clip types), created on first use, so registration order does not matter.
    template <class X>
    X& GetExtension() {
        auto& slot = _extensions[typeid(X)];
        if (!slot) slot = std::make_shared<X>();
        return *std::static_pointer_cast<X>(slot);
    }

private:
    std::map<std::string, ComponentTypeInfo> _components;
    std::map<std::type_index, AssetKind> _assets;
    std::map<std::type_index, std::vector<std::pair<std::string, int>>> _enums;
    mutable std::map<std::pair<std::string, std::type_index>, bool> _isA;
    std::map<std::type_index, std::shared_ptr<void>> _extensions;
    std::vector<NodeCheck> _nodeChecks;
};

}  // namespace engine

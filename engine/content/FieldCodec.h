#pragma once
// How each C++ field type is read from JSON and checked, and the builders
// that registrations add fields with. For the loader and the sources that
// register types; it brings in nlohmann's JSON, so keep it out of headers.
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/NumberField.h"
#include "engine/core/Text.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <set>
#include <type_traits>

namespace engine {

class ContentLoader;

// What the parser of one file knows while it checks fields.
class ParseContext {
public:
    // Registry and loader are held by reference, so both must outlive the context.
    ContentRegistry& registry;
    ContentLoader& loader;
    std::string file;
    // "@id" -> node index in the file, and the registered types on that node.
    std::map<std::string, int> ids;
    // Indexed by the node index that `ids` gives. ParseField reads it without a range check, so
    // each index needs its entry, even for a node with no components.
    std::vector<std::vector<const ComponentTypeInfo*>> nodeTypes;

    // Nodes whose components are not all known (a type or a template that failed):
    // references to them are not judged, their mistake is told already.
    std::set<int> unknownNodes;

    [[noreturn]] void Fail(const std::string& where, const std::string& expected) const {
        throw ContentError(file, where, expected);
    }
    // Runs one independent step of the check; its mistake is reported and the
    // check goes on when a load is under way (ContentLoader::Report). Returns whether it passed.
    template <class F>
    bool Try(F&& step) {
        try {
            step();
            return true;
        } catch (const ContentError& e) {
            if (!loader.Report(e)) throw;
            return false;
        }
    }
    int ResolveId(const nlohmann::json& v, const std::string& where, const char* what) const;
    std::shared_ptr<const void> LoadAsset(std::type_index type, const nlohmann::json& v, const std::string& where);
    std::shared_ptr<const Template> LoadTemplate(const nlohmann::json& v, const std::string& where);
};

std::string DescribeJson(const nlohmann::json& v);
// An integer from JSON within [lo, hi]; anything else fails at `where`.
long long ParseInteger(const nlohmann::json& v, const std::string& where, ParseContext& ctx, long double lo,
                       long double hi);

// The second phase of a field: checking is over by now, and the resolver supplies the nodes of the
// copy being built.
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
// Matches a pointer to const only; a std::shared_ptr<A> field without its own codec ends at
// ParseField's static_assert.
template <class F>
struct IsSharedConst<std::shared_ptr<const F>> : std::true_type {};

// A facility's own field type (e.g. the timeline's ExposedReference) specialises
// this with `custom = true` and a static Parse(value, where, ctx) -> Producer<F>.
template <class F>
struct FieldCodec {
    // The default sends ParseField on to its built-in branches.
    static constexpr bool custom = false;
};

// For values that need no resolver. The value is captured once and copied out on each call, so for
// a shared pointer all the copies share one asset.
template <class F>
Producer<F> Constant(F v) {
    return [v](const ReferenceResolver&) { return v; };
}

float ParseFloat(const nlohmann::json& v, const std::string& where, ParseContext& ctx);
glm::vec4 ParseVector(const nlohmann::json& v, const std::string& where, ParseContext& ctx, int n);
// Places, sizes and scales of the world, within kMaxCourseExtent.
float ParseExtent(const nlohmann::json& v, const std::string& where, ParseContext& ctx);
glm::vec3 ParsePlace(const nlohmann::json& v, const std::string& where, ParseContext& ctx);
glm::vec4 ParseColor(const nlohmann::json& v, const std::string& where, ParseContext& ctx);
glm::quat ParseEuler(const nlohmann::json& v, const std::string& where, ParseContext& ctx);

template <class F>
Producer<F> ParseField(const nlohmann::json& v, const std::string& where, ParseContext& ctx) {
    using nlohmann::json;
    if constexpr (FieldCodec<F>::custom) {
        return FieldCodec<F>::Parse(v, where, ctx);
    } else if constexpr (std::is_same_v<F, bool>) {
        if (!v.is_boolean()) ctx.Fail(where, "expected true or false, found " + DescribeJson(v));
        return Constant(v.get<bool>());
    } else if constexpr (std::is_enum_v<F>) {
        auto* names = ctx.registry.FindEnum(typeid(F));
        if (names && v.is_string()) {
            for (auto& [n, e] : *names)
                if (n == v.get<std::string>()) return Constant(static_cast<F>(e));
        }
        // A number must be one of the values too: a switch over the names sees nothing else.
        if (v.is_number_integer() && names)
            for (auto& [n, e] : *names)
                if (v.is_number_unsigned() ? v.get<unsigned long long>() == static_cast<unsigned long long>(e) && e >= 0
                                           : v.get<long long>() == e)
                    return Constant(static_cast<F>(e));
        std::string options;
        std::vector<std::string> list;
        if (names)
            for (auto& [n, e] : *names) {
                options += (options.empty() ? "" : ", ") + n;
                list.push_back(n);
            }
        ctx.Fail(where, "expected one of " + options + ", found " + DescribeJson(v) +
                            (v.is_string() ? DidYouMean(v.get<std::string>(), list) : ""));
    } else if constexpr (std::is_integral_v<F>) {
        using L = std::numeric_limits<F>;
        return Constant(static_cast<F>(
            ParseInteger(v, where, ctx, static_cast<long double>(L::min()), static_cast<long double>(L::max()))));
    } else if constexpr (std::is_floating_point_v<F>) {
        return Constant(static_cast<F>(ParseFloat(v, where, ctx)));
    } else if constexpr (std::is_same_v<F, std::string>) {
        if (!v.is_string()) ctx.Fail(where, "expected a string, found " + DescribeJson(v));
        return Constant(v.get<std::string>());
    } else if constexpr (std::is_same_v<F, glm::vec2>) {
        return Constant(glm::vec2(ParseVector(v, where, ctx, 2)));
    } else if constexpr (std::is_same_v<F, glm::vec3>) {
        return Constant(ParsePlace(v, where, ctx));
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
        bool found = ctx.unknownNodes.count(index) > 0;
        for (auto* info : ctx.nodeTypes[index]) found = found || ctx.registry.template IsA<T>(*info);
        if (!found)
            ctx.Fail(where, "expected a reference to a node with a " + ctx.registry.GetTypeName(typeid(T)) +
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
        for (size_t i = 0; i < v.size(); ++i)
            items.push_back(ParseField<E>(v[i], where + "/" + std::to_string(i), ctx));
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

// Reads the fields of one object of the registered type `owner`: every key that
// `other` does not take (it returns true for the file format's own keys) must
// name one of `fields`, and every required one must be there. `use` gets each
// field's applier in the order of the object's keys.
template <class Base, class Other, class Use>
void ParseFields(const nlohmann::json& object, const std::string& where, const std::string& owner,
                 const std::vector<FieldDescOf<Base>>& fields, ParseContext& ctx, Other other, Use use) {
    std::set<std::string> seen;
    for (auto& item : object.items()) {
        const std::string& key = item.key();
        const auto& value = item.value();
        seen.insert(key);
        // Fields are independent: each one's mistake is told.
        ctx.Try([&] {
            if (other(key, value)) return;
            auto it = std::find_if(fields.begin(), fields.end(), [&k = key](auto& f) { return f.name == k; });
            if (it == fields.end()) {
                std::string known;
                for (auto& f : fields) known += (known.empty() ? "" : ", ") + f.name;
                std::vector<std::string> names;
                for (auto& f : fields) names.push_back(f.name);
                ctx.Fail(where + "/" + key, "expected a field of " + owner + " (" + (known.empty() ? "none" : known) +
                                                "), found unknown field " + Quote(key) + DidYouMean(key, names));
            }
            use(it->parse(value, where + "/" + key, ctx));
        });
    }
    for (auto& f : fields)
        if (f.required && !seen.count(f.name))
            ctx.Try([&] { ctx.Fail(where, "expected field \"" + f.name + "\" of " + owner + ", which is missing"); });
}

// Adds the fields of a registered type T (deriving from Base) one by one:
//   registry.Component<Door>("Door").Field("width", &Door::width).Above(0).Optional("open", &Door::open);
// AtLeast, Above and AtMost bound the number (or every number of an array) of
// the field added last, so that content the game cannot play is refused at load.
template <class T, class Base>
class FieldsBuilder {
public:
    using Desc = FieldDescOf<Base>;
    // `reserved` names keys that belong to the file format, not to the type.
    FieldsBuilder(std::vector<Desc>& fields, std::string owner, bool (*reserved)(const std::string&) = nullptr)
        : _fields(fields), _owner(std::move(owner)), _reserved(reserved) {}

    template <class F, class C>
    FieldsBuilder& Field(std::string name, F C::*member) {
        return Add(std::move(name), member, true);
    }
    template <class F, class C>
    FieldsBuilder& Optional(std::string name, F C::*member) {
        return Add(std::move(name), member, false);
    }

    FieldsBuilder& AtLeast(double bound) {
        return Bound([bound](double x) { return x >= bound; }, "at least " + FormatBound(bound));
    }
    FieldsBuilder& Above(double bound) {
        return Bound([bound](double x) { return x > bound; }, "above " + FormatBound(bound));
    }
    FieldsBuilder& AtMost(double bound) {
        return Bound([bound](double x) { return x <= bound; }, "at most " + FormatBound(bound));
    }
    // The templates the field names (one or an array) must build a C on their root,
    // or anywhere with `anywhere`: what the code that instantiates them looks for.
    template <class C>
    FieldsBuilder& TemplateWith(bool anywhere = false) {
        if (_fields.empty()) throw std::logic_error("a template check before any field of " + _owner);
        auto inner = std::move(_fields.back().parse);
        _fields.back().parse = [inner, anywhere](const nlohmann::json& v, const std::string& where, ParseContext& ctx) {
            auto applier = inner(v, where, ctx);
            auto check = [&](const nlohmann::json& item, const std::string& at) {
                auto tmpl = ctx.LoadTemplate(item, at);
                auto is = [&](const ComponentTypeInfo& info) { return ctx.registry.template IsA<C>(info); };
                if (!tmpl->HasComponent(is, anywhere))
                    ctx.Fail(at, "expected a template with a " + ctx.registry.GetTypeName(typeid(C)) + " component" +
                                     (anywhere ? "" : " on its root") + ", found " + DescribeJson(item) +
                                     " which has none");
            };
            if (v.is_array())
                for (size_t i = 0; i < v.size(); ++i) check(v[i], where + "/" + std::to_string(i));
            else
                check(v, where);
            return applier;
        };
        return *this;
    }

private:
    template <class F, class C>
    FieldsBuilder& Add(std::string name, F C::*member, bool required) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(std::is_same_v<Base, Component> || !IsRef<F>::value,
                      "only components hold Ref fields; other types name scene nodes through their own codec");
        if (_reserved && _reserved(name))
            throw std::invalid_argument("field \"" + name + "\" of " + _owner + " is a key of the file format");
        Desc field;
        field.name = std::move(name);
        field.required = required;
        field.parse = [member](const nlohmann::json& v, const std::string& where, ParseContext& ctx) ->
            typename Desc::Applier {
                auto produce = ParseField<F>(v, where, ctx);
                return [member, produce](Base& object, const ReferenceResolver& r) {
                    static_cast<T&>(object).*member = produce(r);
                };
            };
        _fields.push_back(std::move(field));
        return *this;
    }

    template <class P>
    FieldsBuilder& Bound(P holds, std::string what) {
        if (_fields.empty()) throw std::logic_error("a bound before any field of " + _owner);
        auto inner = std::move(_fields.back().parse);
        _fields.back().parse = [inner, holds, what](const nlohmann::json& v, const std::string& where,
                                                    ParseContext& ctx) {
            CheckBound(v, where, ctx, holds, what);
            return inner(v, where, ctx);
        };
        return *this;
    }

    // Works on the raw JSON and goes into nested arrays: with AtLeast(0), [[1, 2], [3, -1]] fails
    // at "/1/1" below the field. Values that are not numbers pass here and are left to the field's
    // own parse. It is static because the stored function outlives the builder, which is usually a
    // temporary.
    template <class P>
    static void CheckBound(const nlohmann::json& v, const std::string& where, ParseContext& ctx, const P& holds,
                           const std::string& what) {
        if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i) CheckBound(v[i], where + "/" + std::to_string(i), ctx, holds, what);
        } else if (v.is_number() && !holds(v.get<double>())) {
            ctx.Fail(where, "expected a number " + what + ", found " + DescribeJson(v));
        }
    }

    // Refers to the field list of the type being registered, so the builder must not outlive that
    // entry.
    std::vector<Desc>& _fields;
    std::string _owner;
    bool (*_reserved)(const std::string&);
};

template <class T>
ComponentTypeBuilder<T> ContentRegistry::Component(std::string name) {
    // Creates the entry or takes the existing one; clearing the fields lets a second registration
    // of a name start afresh instead of adding duplicates. Map entries do not move, so the
    // builder's reference stays good while other types are added.
    auto& info = _components[name];
    info.name = name;
    info.type = typeid(T);
    info.fields.clear();
    // Needs a default constructor. The object belongs to no node; IsA uses it as a probe.
    info.create = [] { return std::unique_ptr<engine::Component>(new T()); };
    info.add = [](Node& n) -> engine::Component& { return n.AddComponent<T>(); };
    return ComponentTypeBuilder<T>(info.fields, info.name);
}

// Builds a throwaway component and asks dynamic_cast, since stored type information alone cannot
// tell whether a type implements an interface. The answer is kept for each pair of name and T, so
// later calls build nothing. Constructors of registered types therefore run during checking,
// outside any node, and must cope with that.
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

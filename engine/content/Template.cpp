/*
 * Answers which components a template would build, and builds them in a world. Both walk the tree
 * of node descriptions, going into nested templates where a node is an instance of one. Building
 * takes two passes: nodes and components first, then field values, so references can point at
 * nodes in either direction.
 */
#include "engine/content/Template.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/TemplateDesc.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

#include <vector>

namespace engine {

// Defined here because the unique_ptr member needs the complete TemplateNodeDesc, which the header
// only declares.
Template::~Template() = default;

namespace {

int CountIn(const TemplateNodeDesc& d, const std::string& typeName) {
    int n = d.instanceOf ? d.instanceOf->CountComponents(typeName) : 0;
    for (auto& c : d.components) n += c.type->name == typeName;
    for (auto& ch : d.children) n += CountIn(*ch, typeName);
    return n;
}

}  // namespace

int Template::CountComponents(const std::string& typeName) const { return CountIn(*_root, typeName); }

bool Template::HasComponent(const std::function<bool(const ComponentTypeInfo&)>& is, bool anywhere) const {
    std::function<bool(const TemplateNodeDesc&)> in = [&](const TemplateNodeDesc& d) {
        // An instance node is the nested template's root, so that root's components count even
        // without `anywhere`.
        if (d.instanceOf && d.instanceOf->HasComponent(is, anywhere)) return true;
        for (auto& c : d.components)
            if (is(*c.type)) return true;
        if (anywhere)
            for (auto& ch : d.children)
                if (in(*ch)) return true;
        return false;
    };
    return in(*_root);
}

namespace {

class NodeTable : public ReferenceResolver {
public:
    explicit NodeTable(int n) : nodes(static_cast<size_t>(n), nullptr) {}
    Node* ResolveNode(int index) const override { return nodes[static_cast<size_t>(index)]; }
    std::vector<Node*> nodes;
};

struct Pending {
    Component* component;
    const ComponentDesc* desc;
};

Node& BuildNode(World& world, const TemplateNodeDesc& d, Node* parent, NodeTable& table,
                std::vector<Pending>& pending) {
    Node* node;
    if (d.instanceOf) {
        // The nested call fills its own table, so indices inside that template never mix with this
        // one's.
        node = &Instantiate(world, *d.instanceOf, parent);
        if (d.hasName) node->SetName(d.name);
    } else {
        node = &world.CreateNode(d.name, parent);
    }
    // An instance keeps the nested template's value unless the description sets its own; a plain
    // node takes the description's value regardless.
    if (d.hasTag || !d.instanceOf) node->SetTag(d.tag);
    if (d.hasLayer || !d.instanceOf) node->SetLayer(d.layer);
    if (d.hasPosition || !d.instanceOf) node->SetLocalPosition(d.position);
    if (d.hasRotation || !d.instanceOf) node->SetLocalRotation(d.rotation);
    if (d.hasScale || !d.instanceOf) node->SetLocalScale(d.scale);
    if (d.hasActive || !d.instanceOf) node->SetActive(d.active);
    table.nodes[static_cast<size_t>(d.index)] = node;
    // Fields wait in `pending`, as a reference may name a node or component not built yet.
    for (auto& c : d.components) pending.push_back({&c.type->add(*node), &c});
    for (auto& ch : d.children) BuildNode(world, *ch, node, table, pending);
    return *node;
}

}  // namespace

Node& Instantiate(World& world, const Template& tmpl, Node* parent) {
    world.BeginBatch();
    NodeTable table(tmpl.GetNodeCount());
    std::vector<Pending> pending;
    Node& root = BuildNode(world, tmpl.GetRootDesc(), parent, table, pending);
    for (auto& p : pending) {
        // An applier for a component reference looks it up on the target node, so it must run
        // after the whole tree is built.
        for (auto& apply : p.desc->appliers) apply(*p.component, table);
        if (!p.desc->enabled) p.component->SetEnabled(false);
    }
    world.EndBatch();
    return root;
}

}  // namespace engine

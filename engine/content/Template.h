#pragma once
// A checked template (a scene file is one too) and the building of its nodes.
// Only the content loader makes templates; this header is all a component
// needs to hold one and instantiate it, and it knows nothing of JSON.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class World;
class Node;
struct ComponentTypeInfo;
struct TemplateNodeDesc;

// Instantiating it builds fresh nodes and components and points its inner
// references at the copy.
class Template {
public:
    ~Template();
    const std::string& GetPath() const { return _path; }
    const TemplateNodeDesc& GetRootDesc() const { return *_root; }
    int GetNodeCount() const { return _nodeCount; }
    // How many components of the registered type `typeName` instantiating it builds.
    int CountComponents(const std::string& typeName) const;
    // Whether a component it builds on its root (or anywhere, with `anywhere`) is of a type that `is` accepts.
    bool HasComponent(const std::function<bool(const ComponentTypeInfo&)>& is, bool anywhere) const;

private:
    friend class ContentLoader;
    std::string _path;
    std::unique_ptr<TemplateNodeDesc> _root;
    int _nodeCount = 0;
};

// Builds a template's nodes under `parent` (the world's root when null);
// Awake and OnEnable run once everything is built and wired.
Node& Instantiate(World& world, const Template& tmpl, Node* parent = nullptr);

}  // namespace engine

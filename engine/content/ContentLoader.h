#pragma once
// Loads scene and template files and assets from the content directory,
// checking them against the registry, and instantiates templates. A file
// is checked whole before anything is built, so bad content builds nothing.
#include "engine/content/ContentError.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

class World;
class Node;
class ContentRegistry;
struct ComponentTypeInfo;
struct TemplateNodeDesc;

// A checked template (a scene file is one too). Instantiating it builds fresh
// nodes and components and points its inner references at the copy.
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

class ContentLoader {
public:
    ContentLoader(ContentRegistry& registry, std::string contentRoot);
    ~ContentLoader();

    const std::string& GetRoot() const { return _root; }
    ContentRegistry& GetRegistry() { return _registry; }

    // Throws ContentError. Loaded once per path; later calls share the result.
    std::shared_ptr<const Template> LoadTemplate(const std::string& path);
    // Checks template text as if it were the file at `path`, without keeping it
    // (for tools and fuzzing); the files it names load and are kept as usual.
    std::shared_ptr<const Template> CheckTemplateText(const std::string& path, const std::string& text);
    // As above, blaming `fromFile` at `where` when the file is missing or includes itself.
    std::shared_ptr<const Template> LoadTemplateFrom(const std::string& path, const std::string& fromFile,
                                                     const std::string& where);
    template <class A>
    std::shared_ptr<const A> LoadAsset(const std::string& path) {
        return std::static_pointer_cast<const A>(LoadAssetOf(typeid(A), path, path, "/"));
    }
    std::shared_ptr<const void> LoadAssetOf(std::type_index type, const std::string& path,
                                            const std::string& fromFile, const std::string& where);
    // Loads every template loaded so far again from disk, with fresh assets, and
    // refills the same template objects, so that the next instantiation shows
    // the files as they are now; what is built already keeps what it has. All
    // or nothing: on a ContentError everything stays as it was.
    void Reload();
    // Reads a content file as text; throws ContentError naming `fromFile` when it is missing.
    std::string ReadText(const std::string& path, const std::string& fromFile, const std::string& where) const;
    bool Exists(const std::string& path) const;

private:
    struct Impl;
    ContentRegistry& _registry;
    std::string _root;
    std::unique_ptr<Impl> _impl;
};

// Builds a template's nodes under `parent` (the world's root when null);
// Awake and OnEnable run once everything is built and wired.
Node& Instantiate(World& world, const Template& tmpl, Node* parent = nullptr);

// Parses JSON text, reporting a syntax error as file:line:column. Arrays and
// objects nest at most kMaxJsonDepth deep.
constexpr int kMaxJsonDepth = 256;
nlohmann::json ParseJsonText(const std::string& text, const std::string& file);

}  // namespace engine

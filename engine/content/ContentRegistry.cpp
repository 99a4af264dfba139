/*
 * Answers lookups about registered component, asset and enum types, and turns a problem found in a
 * component into a message naming the file and place. Errors are thrown as ContentError, while
 * warnings go through the loader when there is one and straight to the log otherwise.
 */
#include "engine/content/ContentRegistry.h"

#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"

namespace engine {

std::string NodeCheckContext::Where(const Component& c, const std::string& field) const {
    // Matches by address, not by value, so a copy of a component isn't found. A place "/a/0" with
    // field "speed" gives "/a/0/speed".
    for (auto& [component, where] : _places)
        if (component == &c) return where + "/" + field;
    // An unlisted component yields the bare root, and the field name is dropped.
    return "/";
}

void NodeCheckContext::Fail(const Component& c, const std::string& field, const std::string& expected) const {
    throw ContentError(_file, Where(c, field), expected);
}

void NodeCheckContext::Warn(const Component& c, const std::string& field, const std::string& expected) const {
    if (_loader)
        _loader->Warn(_file, Where(c, field), expected);
    else
        Log::Warning("{0}: {1}: {2}", _file, Where(c, field), expected);
}

void NodeCheckContext::WarnOf(const std::string& file, const std::string& where, const std::string& text) const {
    if (_loader)
        _loader->Warn(file, where, text);
    else
        Log::Warning("{0}: {1}: {2}", file, where, text);
}

const ComponentTypeInfo* ContentRegistry::FindComponent(const std::string& name) const {
    auto it = _components.find(name);
    return it == _components.end() ? nullptr : &it->second;
}

std::string ContentRegistry::GetTypeName(std::type_index type) const {
    // The map is keyed by name, so finding a type takes a scan; unregistered types fall back to
    // ShortTypeName.
    for (auto& [name, info] : _components)
        if (info.type == type) return name;
    return ShortTypeName(type);
}

std::vector<std::string> ContentRegistry::ComponentNames() const {
    std::vector<std::string> out;
    for (auto& [n, _] : _components) out.push_back(n);
    return out;
}

const ContentRegistry::AssetKind* ContentRegistry::FindAsset(std::type_index t) const {
    auto it = _assets.find(t);
    // Null means the type isn't registered; otherwise the pointer refers to the registry's own
    // entry, not a copy.
    return it == _assets.end() ? nullptr : &it->second;
}

const std::vector<std::pair<std::string, int>>* ContentRegistry::FindEnum(std::type_index t) const {
    auto it = _enums.find(t);
    return it == _enums.end() ? nullptr : &it->second;
}

}  // namespace engine

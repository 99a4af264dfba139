#pragma once
// A clip's reference to a node of the scene, by a binding name of its timeline
// ("@actor" in the file); the director that plays the timeline binds the names
// to nodes. Not a reference into the timeline file itself.
#include <string>

namespace engine {

class Node;

// Answers binding names with nodes: the timeline's owner.
class IExposedResolver {
public:
    virtual ~IExposedResolver() = default;
    // Null when the name is not bound or its node is gone.
    virtual Node* ResolveBinding(const std::string& name) const = 0;
};

struct ExposedReference {
    std::string name;

    Node* Resolve(const IExposedResolver& resolver) const {
        return name.empty() ? nullptr : resolver.ResolveBinding(name);
    }
};

}  // namespace engine

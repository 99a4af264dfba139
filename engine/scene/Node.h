#pragma once
// Scene nodes: a name, a tag, a layer, an active flag, a transform and the
// components that give a node its behaviour. A node is owned by its parent;
// the world owns the root. Nodes know nothing of physics, rendering or UI.
#include "engine/core/Handle.h"
#include "engine/rx/Subscription.h"
#include "engine/tasks/Cancellation.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class World;

// Defined in Component.h, which every component type comes with.
template <class T>
inline T* ComponentCast(Component* c);

class Node final : public Object {
public:
    ~Node() override;

    World& GetWorld() const { return *_world; }
    const std::string& GetName() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& GetTag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int GetLayer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool IsActiveSelf() const { return _activeSelf; }
    bool IsActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    // Requested for the end of the frame (or already gone).
    bool IsDestroying() const { return _destroying; }

    // Hierarchy
    Node* GetParent() const { return _parent; }
    void SetParent(Node* parent, bool keepWorldTransform = true);
    size_t GetChildCount() const { return _children.size(); }
    Node& GetChild(size_t i) const { return *_children[i]; }
    const std::vector<std::unique_ptr<Node>>& GetChildren() const { return _children; }
    Node* FindChild(std::string_view name) const;
    // Depth-first search of the subtree below this node, by name.
    Node* FindDescendant(std::string_view name) const;
    size_t GetSiblingIndex() const;
    bool IsDescendantOf(const Node& other) const;

    // Transform (left-handed, y up; rotations as quaternions)
    const glm::vec3& GetLocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& GetLocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& q);
    const glm::vec3& GetLocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& s);
    void SetLocalTransform(const glm::vec3& p, const glm::quat& q, const glm::vec3& s);

    glm::vec3 GetPosition() const { return glm::vec3(GetLocalToWorld()[3]); }
    void SetPosition(const glm::vec3& worldPosition);
    glm::quat GetRotation() const { return (_stale & kStaleRotation) ? RefreshRotation() : _worldRotation; }
    void SetRotation(const glm::quat& worldRotation);
    glm::vec3 GetLossyScale() const { return (_stale & kStaleScale) ? RefreshScale() : _lossyScale; }
    void SetEulerAngles(const glm::vec3& degrees);
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 GetForward() const { return GetRotation() * glm::vec3(0, 0, 1); }
    glm::vec3 GetRight() const { return GetRotation() * glm::vec3(1, 0, 0); }
    glm::vec3 GetUp() const { return GetRotation() * glm::vec3(0, 1, 0); }

    const glm::mat4& GetLocalToWorld() const { return (_stale & kStaleMatrix) ? RefreshMatrix() : _localToWorld; }
    glm::mat4 GetWorldToLocal() const { return glm::inverse(GetLocalToWorld()); }
    glm::vec3 TransformPoint(const glm::vec3& p) const { return glm::vec3(GetLocalToWorld() * glm::vec4(p, 1)); }
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const { return glm::vec3(GetWorldToLocal() * glm::vec4(p, 1)); }
    glm::vec3 TransformDirection(const glm::vec3& d) const { return GetRotation() * d; }
    // Counts every change of this node's world transform (own or inherited).
    uint64_t GetTransformVersion() const {
        if (_stale & kStaleMatrix) RefreshMatrix();
        return _version;
    }

    // Components
    template <class T, class... A>
    T& AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        ForEachComponent<T>([&](T* t) { out.push_back(t); });
        return out;
    }
    // Calls f(T*) for each component of type T, in order, without building a list.
    template <class T, class F>
    void ForEachComponent(F&& f) const {
        for (auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get())) f(t);
    }
    // This node first, then its subtree depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : _children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachComponentInChildren<T>([&](T* t) { out.push_back(t); }, includeInactive);
        return out;
    }
    // In the order of GetComponentsInChildren, without building a list.
    template <class T, class F>
    void ForEachComponentInChildren(F&& f, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        ForEachComponent<T>(f);
        for (auto& ch : _children) ch->ForEachComponentInChildren<T>(f, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->_parent)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& GetAllComponents() const { return _components; }

    // Fires when the node is destroyed.
    CancellationToken GetDestroyToken();
    // Subscriptions that end with this node.
    rx::SubscriptionBag& GetBag() { return _bag; }

private:
    friend class World;
    friend class Component;
    Node(World& world, std::string name);

    void MarkDirty(uint8_t pieces);
    const glm::mat4& RefreshMatrix() const;
    const glm::quat& RefreshRotation() const;
    const glm::vec3& RefreshScale() const;
    void UpdateActiveInHierarchy(bool parentActive);
    Component& Attach(std::unique_ptr<Component> c);

    World* _world;
    std::string _name;
    std::string _tag;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;
    bool _ended = false;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;

    glm::vec3 _localPosition{0};
    glm::quat _localRotation{1, 0, 0, 0};
    glm::vec3 _localScale{1};
    // The world transform, cached piece by piece and recomputed on the first
    // read after a change of this node or an ancestor that it depends on. A stale
    // piece is stale in the whole subtree too, so marking stops at a node where
    // the pieces are stale already.
    enum : uint8_t { kStaleMatrix = 1, kStaleRotation = 2, kStaleScale = 4, kStaleAll = 7 };
    mutable uint8_t _stale = kStaleAll;
    mutable glm::mat4 _localToWorld{1};
    mutable glm::quat _worldRotation{1, 0, 0, 0};
    mutable glm::vec3 _lossyScale{1};
    mutable uint64_t _version = 1;  // counts recomputations of _localToWorld

    std::unique_ptr<CancellationSource> _destroySource;
    rx::SubscriptionBag _bag;
};

template <class T, class... A>
T& Node::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    ref.template BindCallbacks<T>();
    Attach(std::move(c));
    return ref;
}

}  // namespace engine

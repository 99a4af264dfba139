/*
 * Keeps the scene tree, in which a parent owns its children and world transforms are derived from
 * local ones on demand. Setters store local values and mark the affected world pieces stale down
 * the subtree; the Refresh methods rebuild a piece from the parent's and clear its flag.
 * World-space setters convert to local through the parent. Changes of activity are pushed down the
 * subtree first and reported to the world afterwards.
 */
#include "engine/scene/Node.h"

#include "engine/scene/World.h"

#include <algorithm>

namespace engine {

Node::Node(World& world, std::string name) : _world(&world), _name(std::move(name)) {}

Node::~Node() = default;

void Node::SetActive(bool active) {
    if (_activeSelf == active) return;
    bool was = _activeInHierarchy;
    _activeSelf = active;
    UpdateActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
    // Under an inactive parent only _activeSelf changes, so the world hears nothing.
    if (was != _activeInHierarchy) _world->OnActiveChanged(*this, was);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
    _activeInHierarchy = parentActive && _activeSelf;
    for (auto& c : _children) c->UpdateActiveInHierarchy(_activeInHierarchy);
}

void Node::SetParent(Node* parent, bool keepWorldTransform) {
    if (!parent) parent = &_world->GetRoot();
    // Moving a node under itself or its own descendant would close a cycle of ownership, so such
    // calls do nothing.
    if (parent == _parent || parent == this || parent->IsDescendantOf(*this)) return;
    // Read before the move, while the old parent still defines the world transform.
    glm::vec3 p = GetPosition();
    glm::quat q = GetRotation();
    glm::vec3 s = GetLossyScale();
    std::unique_ptr<Node> self;
    if (_parent) {
        auto& sib = _parent->_children;
        auto it = std::find_if(sib.begin(), sib.end(), [this](auto& n) { return n.get() == this; });
        // Takes ownership out of the list first; erasing the entry would otherwise destroy this
        // node.
        self = std::move(*it);
        sib.erase(it);
        // An only child hands the room of its list on to a childless parent: a figure
        // hopping from marker to marker allocates nothing.
        auto& into = parent->_children;
        if (sib.empty() && into.empty() && into.capacity() < sib.capacity()) sib.swap(into);
    }
    _parent = parent;
    parent->_children.push_back(std::move(self));
    _world->OnParentChanged();
    if (keepWorldTransform) {
        SetPosition(p);
        SetRotation(q);
        glm::vec3 ps = parent->GetLossyScale();
        // Divides by the size of the parent's scale and puts its sign back: world 6 under -2 gives
        // 6 / 2 * -1 = -3. The small constants keep a zero parent scale from dividing by zero or
        // giving sign 0.
        SetLocalScale(s / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps + glm::vec3(1e-12f)));
    }
    // Needed even when the local values stay the same, since the new parent changes what they mean
    // in the world.
    MarkDirty(kStaleAll);
    bool was = _activeInHierarchy;
    UpdateActiveInHierarchy(parent->_activeInHierarchy);
    if (was != _activeInHierarchy) _world->OnActiveChanged(*this, was);
}

Node* Node::FindChild(std::string_view name) const {
    for (auto& c : _children)
        if (c->_name == name) return c.get();
    return nullptr;
}

// Depth first: a match below an earlier child wins over a later direct child.
Node* Node::FindDescendant(std::string_view name) const {
    for (auto& c : _children) {
        if (c->_name == name) return c.get();
        if (auto* n = c->FindDescendant(name)) return n;
    }
    return nullptr;
}

size_t Node::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& sib = _parent->_children;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return i;
    return 0;
}

bool Node::IsDescendantOf(const Node& other) const {
    for (const Node* n = _parent; n; n = n->_parent)
        if (n == &other) return true;
    return false;
}

void Node::MarkDirty(uint8_t pieces) {
    // A piece stale here is already stale in the whole subtree, so the walk can stop. This holds
    // because a refresh fetches the parent's world value first, and a node that changes parent is
    // marked entirely.
    if ((_stale & pieces) == pieces) return;
    _stale |= pieces;
    for (auto& c : _children) c->MarkDirty(pieces);
}

// A move leaves the world rotation and scale of the subtree as they were, so that they
// need no recomputing under a node that only moves (a scrolling course, a file of followers).
void Node::SetLocalPosition(const glm::vec3& p) {
    _localPosition = p;
    MarkDirty(kStaleMatrix);
}
void Node::SetLocalRotation(const glm::quat& q) {
    _localRotation = glm::normalize(q);
    // The world scale stays valid, because RefreshScale multiplies scales per axis and ignores
    // rotation.
    MarkDirty(kStaleMatrix | kStaleRotation);
}
void Node::SetLocalScale(const glm::vec3& s) {
    _localScale = s;
    MarkDirty(kStaleMatrix | kStaleScale);
}
void Node::SetLocalTransform(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
    _localPosition = p;
    // Stored as given, unlike in SetLocalRotation, so q must already have unit length.
    _localRotation = q;
    _localScale = s;
    MarkDirty(kStaleAll);
}

const glm::mat4& Node::RefreshMatrix() const {
    // Translation * rotation * scale, written out: the rotation's columns scaled.
    glm::mat3 r = glm::mat3_cast(_localRotation);
    glm::mat4 local(glm::vec4(r[0] * _localScale.x, 0), glm::vec4(r[1] * _localScale.y, 0),
                    glm::vec4(r[2] * _localScale.z, 0), glm::vec4(_localPosition, 1));
    if (_parent) {
        // Both are affine: the bottom row is 0 0 0 1.
        const glm::mat4& m = _parent->GetLocalToWorld();
        const glm::vec3 x(m[0]), y(m[1]), z(m[2]), t(m[3]);
        for (int c = 0; c < 3; ++c) _localToWorld[c] = glm::vec4(x * local[c].x + y * local[c].y + z * local[c].z, 0);
        // Only this column takes the parent's translation: under a parent at x = 10 with scale 2,
        // a local x of 3 lands at 3 * 2 + 10 = 16.
        _localToWorld[3] = glm::vec4(x * local[3].x + y * local[3].y + z * local[3].z + t, 1);
    } else {
        _localToWorld = local;
    }
    _stale &= ~kStaleMatrix;
    // Rises with each recomputation, not with each setter call.
    ++_version;
    return _localToWorld;
}

const glm::quat& Node::RefreshRotation() const {
    _worldRotation = _parent ? glm::normalize(_parent->GetRotation() * _localRotation) : _localRotation;
    _stale &= ~kStaleRotation;
    return _worldRotation;
}

const glm::vec3& Node::RefreshScale() const {
    _lossyScale = _parent ? _parent->GetLossyScale() * _localScale : _localScale;
    _stale &= ~kStaleScale;
    return _lossyScale;
}

// Goes through the inverse of the parent's matrix, which exists only if no axis above is scaled to
// zero.
void Node::SetPosition(const glm::vec3& worldPosition) {
    if (_parent)
        SetLocalPosition(glm::vec3(glm::inverse(_parent->GetLocalToWorld()) * glm::vec4(worldPosition, 1)));
    else
        SetLocalPosition(worldPosition);
}

void Node::SetRotation(const glm::quat& worldRotation) {
    if (_parent)
        SetLocalRotation(glm::inverse(_parent->GetRotation()) * worldRotation);
    else
        SetLocalRotation(worldRotation);
}

namespace {
// Yaw about y, then pitch about x, then roll about z, applied z first.
glm::quat FromEuler(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}
}  // namespace

void Node::SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
void Node::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(FromEuler(degrees)); }

CancellationToken Node::GetDestroyToken() {
    if (!_destroySource) {
        _destroySource = std::make_unique<CancellationSource>();
        if (_ended) _destroySource->Cancel();
    }
    return _destroySource->Token();
}

Component& Node::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref._node = this;
    // typeid of the reference yields the concrete type, not Component. Node and number are set
    // before the world is told, as GetWorld and the cached casts depend on them.
    ref._typeNumber = component_detail::TypeNumber(typeid(ref));
    _components.push_back(std::move(c));
    _world->OnComponentAttached(ref);
    return ref;
}

}  // namespace engine

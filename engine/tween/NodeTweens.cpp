/*
 * Builds tweens that move a node's transform by pairing a getter and a setter of the node with the
 * runner of its world. Whole-value tweens go straight to OnNode, while single-axis ones pass
 * through OnAxis first. The runner is attached to the world on demand, so callers need only the
 * node.
 */
#include "engine/tween/NodeTweens.h"

#include "engine/core/Handle.h"
#include "engine/tween/TweenRunner.h"

namespace engine {
namespace {

template <class T>
Tweener<T> OnNode(Node& node, std::function<T()> get, std::function<void(const T&)> set, const T& end, float duration) {
    auto t = node.GetWorld().AttachModule<TweenRunner>().To<T>(std::move(get), std::move(set), end, duration);
    // The target lets KillByTarget find the tween by its node. The link is needed because the
    // getter and setter hold a bare Node pointer, which must not be used once the node is gone.
    t.SetTarget(node).SetLink(node);
    return t;
}

// One axis of a vector property, read and written whole so that the other axes stay as they are.
template <int Axis>
Tweener<float> OnAxis(Node& node, glm::vec3 (*get)(const Node&), void (*set)(Node&, const glm::vec3&), float end,
                      float duration) {
    Node* n = &node;
    return OnNode<float>(
        node, [n, get] { return get(*n)[Axis]; },
        [n, get, set](const float& v) {
            // The vector is read again at each step, not remembered from the start. With the node
            // at (1, 2, 3), setting y to 5 writes (1, 5, 3); if another tween has since moved x to
            // 4, it writes (4, 5, 3).
            glm::vec3 p = get(*n);
            p[Axis] = v;
            set(*n, p);
        },
        end, duration);
}

// Plain functions, because OnAxis takes function pointers that receive the node as an argument,
// which member functions do not match.
glm::vec3 Position(const Node& n) { return n.GetPosition(); }
void SetPosition(Node& n, const glm::vec3& p) { n.SetPosition(p); }
glm::vec3 LocalPosition(const Node& n) { return n.GetLocalPosition(); }
void SetLocalPosition(Node& n, const glm::vec3& p) { n.SetLocalPosition(p); }

// Same convention as Node::SetLocalEulerAngles: yaw about y, pitch about x, roll about z.
glm::quat FromEuler(const glm::vec3& degrees) {
    // The rightmost factor acts first, so a vector is rolled, then pitched, then yawed. Changing
    // the order of the factors changes the result as soon as two angles are not zero.
    glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

}  // namespace

Tweener<glm::vec3> TweenMove(Node& node, const glm::vec3& to, float duration) {
    Node* n = &node;
    return OnNode<glm::vec3>(
        node, [n] { return n->GetPosition(); }, [n](const glm::vec3& p) { n->SetPosition(p); }, to, duration);
}
Tweener<float> TweenMoveX(Node& node, float x, float duration) {
    return OnAxis<0>(node, Position, SetPosition, x, duration);
}
Tweener<float> TweenMoveY(Node& node, float y, float duration) {
    return OnAxis<1>(node, Position, SetPosition, y, duration);
}
Tweener<float> TweenMoveZ(Node& node, float z, float duration) {
    return OnAxis<2>(node, Position, SetPosition, z, duration);
}

Tweener<glm::vec3> TweenLocalMove(Node& node, const glm::vec3& to, float duration) {
    Node* n = &node;
    return OnNode<glm::vec3>(
        node, [n] { return n->GetLocalPosition(); }, [n](const glm::vec3& p) { n->SetLocalPosition(p); }, to, duration);
}
Tweener<float> TweenLocalMoveX(Node& node, float x, float duration) {
    return OnAxis<0>(node, LocalPosition, SetLocalPosition, x, duration);
}
Tweener<float> TweenLocalMoveY(Node& node, float y, float duration) {
    return OnAxis<1>(node, LocalPosition, SetLocalPosition, y, duration);
}
Tweener<float> TweenLocalMoveZ(Node& node, float z, float duration) {
    return OnAxis<2>(node, LocalPosition, SetLocalPosition, z, duration);
}

// The angles become a quaternion once, when the tween is made, and the blend runs between
// rotations, not angles. From no rotation, a target of 350 degrees about y therefore turns 10
// degrees backwards.
Tweener<glm::quat> TweenLocalRotate(Node& node, const glm::vec3& eulerDegrees, float duration) {
    Node* n = &node;
    return OnNode<glm::quat>(
        node, [n] { return n->GetLocalRotation(); }, [n](const glm::quat& q) { n->SetLocalRotation(q); },
        FromEuler(eulerDegrees), duration);
}

Tweener<glm::vec3> TweenScale(Node& node, const glm::vec3& to, float duration) {
    Node* n = &node;
    return OnNode<glm::vec3>(
        node, [n] { return n->GetLocalScale(); }, [n](const glm::vec3& s) { n->SetLocalScale(s); }, to, duration);
}

}  // namespace engine

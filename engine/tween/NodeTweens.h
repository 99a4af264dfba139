#pragma once
// Tweens of a node's transform. Each targets its node (KillByTarget(node) finds
// it) and stops silently once the node is destroyed. World moves read and write
// the world position; per-axis moves leave the other axes to whoever else moves them.
#include "engine/scene/Node.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

Tweener<glm::vec3> TweenMove(Node& node, const glm::vec3& to, float duration);
Tweener<float> TweenMoveX(Node& node, float x, float duration);
Tweener<float> TweenMoveY(Node& node, float y, float duration);
Tweener<float> TweenMoveZ(Node& node, float z, float duration);
Tweener<glm::vec3> TweenLocalMove(Node& node, const glm::vec3& to, float duration);
Tweener<float> TweenLocalMoveX(Node& node, float x, float duration);
Tweener<float> TweenLocalMoveY(Node& node, float y, float duration);
Tweener<float> TweenLocalMoveZ(Node& node, float z, float duration);
// To Euler angles in degrees (the node's convention), by the shortest turn.
Tweener<glm::quat> TweenLocalRotate(Node& node, const glm::vec3& eulerDegrees, float duration);
Tweener<glm::vec3> TweenScale(Node& node, const glm::vec3& to, float duration);

}  // namespace engine

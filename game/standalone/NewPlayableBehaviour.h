#pragma once
// One clip instance of NewPlayableAsset: slides its actor's world x from the
// left node's x to the right node's x over the clip, following the two nodes
// if they move. Height and depth stay as they are.
#include "engine/core/Handle.h"
#include "engine/timeline/PlayableBehaviour.h"

namespace engine {
class Node;
}

namespace poseway {

class NewPlayableAsset;

class NewPlayableBehaviour : public engine::PlayableBehaviour {
public:
    void SetTarget(engine::Node* transform, engine::Node* left, engine::Node* right);
    void PrepareFrame(const engine::Playable& playable, const engine::FrameData& info) override;

private:
    friend class NewPlayableAsset;
    engine::Ref<engine::Node> _transform;
    engine::Ref<engine::Node> _left;
    engine::Ref<engine::Node> _right;
};

}  // namespace poseway

#pragma once
// Puts a model's nodes and meshes under this component's node, once, when it
// awakes. The nodes are then ordinary scene nodes; an Animator above or on
// this node poses them by name.
#include "engine/scene/Component.h"

#include <memory>

namespace engine {

class ModelAsset;

class Model : public Component {
public:
    std::shared_ptr<const ModelAsset> model;

    // The node the model was built under (named after its file), or none before Awake.
    Node* GetInstance() const { return _instance.Get(); }

protected:
    void Awake() override;

private:
    Ref<Node> _instance;
    bool _instantiated = false;
};

}  // namespace engine

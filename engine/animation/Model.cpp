#include "engine/animation/Model.h"

#include "engine/animation/ModelAsset.h"

namespace engine {

void Model::Awake() {
    if (_instantiated || !model) return;
    _instantiated = true;
    // InstantiateModel opens its own batch, so this holds inside a template's batch too.
    _instance = Ref<Node>(InstantiateModel(GetWorld(), *model, &GetNode()));
}

}  // namespace engine

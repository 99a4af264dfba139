#include "engine/animation/Animation.h"

#include "engine/content/ContentRegistry.h"

namespace engine {

void RegisterAnimationContent(ContentRegistry& registry) {
    registry.Asset<ModelAsset>("model", LoadModelAsset);
    registry.Asset<AnimatorController>("controller", LoadAnimatorController);
    registry.Component<Model>("Model").Field("model", &Model::model);
    registry.Component<Animator>("Animator").Field("controller", &Animator::controller).Optional("speed", &Animator::speed);
}

}  // namespace engine

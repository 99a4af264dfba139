/*
 * Makes the animation assets and components known to a content registry, and adds a check that
 * runs over a Model and an Animator together, since neither can judge the pairing alone.
 */
#include "engine/animation/Animation.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Model.h"
#include "engine/animation/ModelAsset.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"

namespace engine {

void RegisterAnimationContent(ContentRegistry& registry) {
    registry.Asset<ModelAsset>("model", LoadModelAsset);
    registry.Asset<AnimatorController>("controller", LoadAnimatorController);
    registry.Component<Model>("Model").Field("model", &Model::model);
    registry.Component<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Optional("speed", &Animator::speed);
    // A controller plays its own model's clips by node name: on another model the body stands still.
    registry.CheckNode<Model, Animator>([](const Model& m, const Animator& a, const NodeCheckContext& ctx) {
        // Passes when the model, the controller or the controller's own model is unset, which also
        // keeps the pointers used in the message below non-null. Models are compared by pointer,
        // so both must be the same loaded asset.
        if (!m.model || !a.controller || !a.controller->model || a.controller->model == m.model) return;
        ctx.Fail(a, "controller",
                 "expected a controller of " + m.model->path + ", the model beside it, found " + a.controller->path +
                     " which plays " + a.controller->model->path);
    });
}

}  // namespace engine

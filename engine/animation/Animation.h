#pragma once
// The animation facility: glTF models as scene nodes (Model, ModelAsset),
// controllers with layers and states (AnimatorController) and the Animator
// that plays them. Include this for the content registration; the pieces have
// their own headers. Not the renderer: meshes only travel as MeshData.
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Model.h"
#include "engine/animation/ModelAsset.h"

namespace engine {

class ContentRegistry;

// Asset kinds "model" (.gltf, .glb) and "controller" (.json), and
// the components "Model" (model) and "Animator" (controller, optional speed).
void RegisterAnimationContent(ContentRegistry& registry);

}  // namespace engine

#pragma once
// The shadow figure's body model.
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace engine {
class Animator;
class Material;
class MeshRenderer;
}  // namespace engine

namespace poseway {

// The shadow figure's body: its controller and the renderers that are all
// switched to the one replacement material.
class ShadowModel : public engine::Component {
public:
    engine::Ref<engine::Animator> bodyAnimator;

    engine::Animator* BodyAnimator() const { return bodyAnimator.Get(); }
    // Every material slot of every renderer shows `material`.
    void ReplaceMaterial(const std::shared_ptr<const engine::Material>& material);
    // Shows or hides every renderer of the body.
    void SetVisible(bool visible);

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<engine::MeshRenderer>> _renderers;
};

}  // namespace poseway

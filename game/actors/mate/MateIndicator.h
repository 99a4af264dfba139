#pragma once
// A mate's ring that lights while the player's pose matches it.
#include "engine/rx/ReactiveProperty.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace poseway {

// A mate's ring on the ground: fades in slowly (0.5 s) while the player's pose matches
// the mate's, and out quickly (0.1 s) when it stops. Draws with its own copy
// of its material, so that mates fade independently.
class MateIndicator : public engine::Component {
public:
    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kFadeOutSeconds = 0.1f;

    // Whether the player's pose matches this mate now.
    engine::rx::ReactiveProperty<bool> isCorrectPose{false};

    // The material's colour property.
    static int ColorId();

    void Initialize();
    // Stops the fading for good and hides the light; isCorrectPose stays readable.
    void Deactivate();
    const engine::Material* GetMaterial() const { return _material; }

protected:
    void Awake() override;
    void Start() override;

private:
    void Fade(bool visible);

    engine::Ref<engine::MeshRenderer> _indicator;
    engine::Material* _material = nullptr;
    glm::vec4 _initialColor{1};
};

}  // namespace poseway

/*
 * Carries a wall's hole ratio and x from the marker, through CreateInvisibleInfo, to the prefab
 * that spawns and poses the model.
 */
#pragma once
// Pose silhouettes: a body model frozen in a hole's pose, filmed by its
// slot's camera onto the panel.
#include "engine/content/Template.h"
#include "engine/scene/Component.h"

namespace engine {
class Animator;
class Material;
}  // namespace engine

namespace poseway {

class BodyPanelRenderer;

// Its pair is zero until a wall has been given to Initialize, which also clears the children left
// from the last level.
class InvisibleMarker : public engine::Component {
public:
    void Initialize(BodyPanelRenderer& bodyPanelRenderer);
    std::pair<float, float> HorizontalRatioAndX() const { return _horizontalRatioAndX; }

private:
    std::pair<float, float> _horizontalRatioAndX{0, 0};
};

class CreateInvisibleInfo {
public:
    CreateInvisibleInfo(int modelIndex, InvisibleMarker& marker) : _modelIndex(modelIndex), _marker(&marker) {}
    int ModelIndex() const { return _modelIndex; }
    InvisibleMarker* Marker() const { return _marker.Get(); }

private:
    int _modelIndex;
    // A Ref, so Marker() can come back null; InvisiblePrefab then uses zeros.
    engine::Ref<InvisibleMarker> _marker;
};

class InvisibleModel : public engine::Component {
public:
    engine::Ref<engine::Animator> bodyAnimator;
    // Null leaves the model's own materials in place.
    std::shared_ptr<const engine::Material> replaceMaterial;
    engine::Animator* Animator() const { return bodyAnimator.Get(); }

protected:
    void Awake() override;
};

class InvisiblePrefab : public engine::Component {
public:
    // Picked by ModelIndex; an index with no template makes no silhouette.
    std::vector<std::shared_ptr<const engine::Template>> models;
    void Initialize(const CreateInvisibleInfo& info);

private:
    engine::Ref<InvisibleModel> _model;
    engine::Ref<engine::Animator> _animator;
};

}  // namespace poseway

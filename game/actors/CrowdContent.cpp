/*
 * Ties the names content uses to the crowd's component classes and their members. Followers, mates
 * and shadow share one shape: a pool or view names a prefab, the prefab lists its models, and each
 * model names its body animator.
 */
#include "game/actors/CrowdContent.h"

#include "game/actors/doppel/DoppelModel.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/mate/GroundRing.h"
#include "game/actors/mate/MateCollision.h"
#include "game/actors/mate/MateIndicator.h"
#include "game/actors/mate/MateModel.h"
#include "game/actors/mate/MatePrefab.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/shadow/ShadowModel.h"
#include "game/actors/shadow/ShadowPrefab.h"
#include "game/actors/shadow/ShadowView.h"

#include "engine/animation/Animator.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/render/Material.h"

namespace poseway {

void RegisterCrowdContent(engine::ContentRegistry& r) {
    // The strings are the keys written in content, so a member can be renamed freely, but a
    // changed string needs the content changed with it.
    r.Component<DoppelPool>("DoppelPool").Field("doppelPrefab", &DoppelPool::doppelPrefab).TemplateWith<DoppelPrefab>();
    r.Component<DoppelPrefab>("DoppelPrefab").Field("models", &DoppelPrefab::models).TemplateWith<DoppelModel>(true);
    r.Component<DoppelModel>("DoppelModel").Field("bodyAnimator", &DoppelModel::bodyAnimator);

    r.Component<MateView>("MateView").Field("matePrefab", &MateView::matePrefab).TemplateWith<MatePrefab>();
    // TemplateWith speaks of the field just before it, here the models, so a new field must not be
    // put between the two.
    r.Component<MatePrefab>("MatePrefab")
        .Field("models", &MatePrefab::models)
        .TemplateWith<MateModel>(true)
        .Field("indicator", &MatePrefab::indicator)
        .Field("mateCollision", &MatePrefab::mateCollision);
    // Refers back to the prefab that names it, so the two point at each other.
    r.Component<MateCollision>("MateCollision")
        .Field("matePrefab", &MateCollision::matePrefab)
        .Field("mateIndicator", &MateCollision::mateIndicator);
    // Has no fields: content can name it but sets nothing on it.
    r.Component<MateIndicator>("MateIndicator");
    r.Component<GroundRing>("GroundRing").Field("width", &GroundRing::width);
    r.Component<MateModel>("MateModel").Field("bodyAnimator", &MateModel::bodyAnimator);

    r.Component<ShadowView>("ShadowView")
        .Field("replaceMaterial", &ShadowView::replaceMaterial)
        .Field("shadowPrefab", &ShadowView::shadowPrefab)
        .TemplateWith<ShadowPrefab>();
    r.Component<ShadowPrefab>("ShadowPrefab").Field("models", &ShadowPrefab::models).TemplateWith<ShadowModel>(true);
    r.Component<ShadowModel>("ShadowModel").Field("bodyAnimator", &ShadowModel::bodyAnimator);
}

}  // namespace poseway

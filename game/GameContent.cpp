/*
 * Tells the content registry which of the game's components and fields can be written in content,
 * and adds checks that hold figures against the models, controllers and ragdolls they are paired
 * with. RegisterGameContent is the entry: the engine's modules register first, then the helpers
 * here and those of other game modules, all on the same registry. The helpers hand over names,
 * member pointers and callbacks, and load no assets themselves. The height checks also share one
 * set of model paths, which their callbacks keep alive.
 */
#include "game/GameContent.h"

#include "game/GameLifetimeScope.h"
#include "game/actors/BodyAnimation.h"
#include "game/actors/CrowdContent.h"
#include "game/actors/doppel/DoppelModel.h"
#include "game/actors/mate/MateModel.h"
#include "game/actors/player/PlayerAnimation.h"
#include "game/actors/player/PlayerCollision.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerModel.h"
#include "game/actors/player/PlayerModelSelector.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/actors/player/PlayerPrefab.h"
#include "game/actors/shadow/ShadowModel.h"
#include "game/audio/GameAudioContent.h"
#include "game/directors/GameStarter.h"
#include "game/effects/EffectsContent.h"
#include "game/levels/Backdrop.h"
#include "game/levels/BreakableBoard.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"
#include "game/levels/Markers.h"
#include "game/levels/bodypanels/BodyPanels.h"
#include "game/levels/equipments/Equipment.h"
#include "game/levels/invisible/Invisible.h"
#include "game/levels/triggers/Triggers.h"

#include "game/cameras/CameraKick.h"
#include "game/cameras/VirtualCameraSwitcher.h"
#include "game/cameras/VirtualCameraTargets.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Model.h"
#include "engine/animation/ModelAsset.h"
#include "engine/audio/SoundCue.h"
#include "engine/camera_rig/CameraRig.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/RagdollDesc.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextMesh.h"
#include "engine/social/Social.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/Ui.h"
#include "game/gamestatepanels/ScreensContent.h"
#include "game/standalone/StandaloneContent.h"

#include <memory>
#include <set>
#include <string>

namespace poseway {

namespace {

// Both types are registered by name alone, with no fields for content to fill.
void RegisterFlow(engine::ContentRegistry& r) {
    r.Component<GameLifetimeScope>("GameLifetimeScope");
    r.Component<GameStarter>("GameStarter");
}

// World units per second, and per second squared. At these the autoplayed
// stages still judge every wall and win every mate; at 60 walls go by unjudged.
constexpr double kMaxScrollSpeed = 25;
constexpr double kMaxScrollAccel = 2;

// Covers what a level is built from: markers, triggers, equipment, pools, the level prefabs and
// the body panels. Types without a chained call take no values from content. In the chains,
// TemplateWith, Above, AtLeast and AtMost qualify the field named just before them, so a field
// inserted between the two would take over the rule.
void RegisterLevels(engine::ContentRegistry& r) {
    r.Component<MateMarker>("MateMarker");
    r.Component<ShadowMarker>("ShadowMarker");
    r.Component<FadeOutTrigger>("FadeOutTrigger");
    r.Component<PassedByTrigger>("PassedByTrigger");
    r.Component<VisibleTrigger>("VisibleTrigger");
    r.Component<Placement>("Placement")
        .Field("leftLimit", &Placement::leftLimit)
        .Field("rightLimit", &Placement::rightLimit)
        .Optional("gapLane", &Placement::gapLane);
    r.Component<Barbell>("Barbell");
    r.Component<BenchPress>("BenchPress");
    r.Component<PunchingBall>("PunchingBall");
    r.Component<SandBag>("SandBag");
    r.Component<Timber>("Timber");
    r.Component<BreakableBoard>("BreakableBoard");
    // The entries of levelPrefabs are tied to the type LevelPrefab, while the names content can
    // use are the two registered further down, LevelPrefabDev and LevelPrefabCpi.
    r.Component<LevelPool>("LevelPool")
        .Field("levelPrefabs", &LevelPool::levelPrefabs)
        .TemplateWith<LevelPrefab>()
        .Field("invisiblePrefab", &LevelPool::invisiblePrefab)
        .Field("backdrop", &LevelPool::backdrop);
    r.Component<Backdrop>("Backdrop").Field("courseMin", &Backdrop::courseMin).Field("courseMax", &Backdrop::courseMax);
    // One list of fields serves both level types, so they cannot drift apart. The parameter is
    // auto because each component type has its own builder type.
    auto level = [](auto builder) {
        using L = LevelPrefabDev;
        // The members are named through LevelPrefabDev for both builders, so a field added here
        // must also be reachable as a member of LevelPrefabCpi or the second call does not
        // compile. The word template before TemplateWith is required because the builder's type
        // depends on the lambda's parameter. The lower bounds differ on purpose of meaning: a
        // speed must be above 0, while an acceleration of 0 is allowed and stands for a constant
        // speed.
        builder.Field("player", &L::player)
            .Field("scroll", &L::scroll)
            .Field("leftEdge", &L::leftEdge)
            .Field("rightEdge", &L::rightEdge)
            .Field("bodyPanelStart", &L::bodyPanelStart)
            .Field("bodyPanelRenderPrefab", &L::bodyPanelRenderPrefab)
            .template TemplateWith<BodyPanelRenderer>()
            .Field("finishPrefab", &L::finishPrefab)
            // Bounded so that the course never outruns the physics step that judges walls and props.
            .Optional("_scrollSpeed", &L::_scrollSpeed)
            .Above(0)
            .AtMost(kMaxScrollSpeed)
            .Optional("ScrollAccel", &L::ScrollAccel)
            .AtLeast(0)
            .AtMost(kMaxScrollAccel);
    };
    level(r.Component<LevelPrefabDev>("LevelPrefabDev"));
    level(r.Component<LevelPrefabCpi>("LevelPrefabCpi"));
    // This is the type that bodyPanelRenderPrefab asks for through TemplateWith in the level
    // fields above.
    r.Component<BodyPanelRenderer>("BodyPanelRenderer")
        .Field("correctPosePosition", &BodyPanelRenderer::correctPosePosition)
        .Field("quadRenderer", &BodyPanelRenderer::quadRenderer)
        .Field("text", &BodyPanelRenderer::text);
    r.Component<BodyPanelSet>("BodyPanelSet")
        .Field("material", &BodyPanelSet::material)
        .Field("renderTexture", &BodyPanelSet::renderTexture)
        .Field("camera", &BodyPanelSet::camera)
        .Field("invisibleMarker", &BodyPanelSet::invisibleMarker);
    r.Component<BodyPanelPool>("BodyPanelPool").Field("bodyPanelSets", &BodyPanelPool::bodyPanelSets);
    r.Component<BodyPanelStart>("BodyPanelStart");
    r.Component<InvisibleMarker>("InvisibleMarker");
    // Its models are templates of InvisibleModel, the type registered next. RegisterBodyChecks
    // later adds the height and controller checks for that same type.
    r.Component<InvisiblePrefab>("InvisiblePrefab")
        .Field("models", &InvisiblePrefab::models)
        .TemplateWith<InvisibleModel>();
    r.Component<InvisibleModel>("InvisibleModel")
        .Field("bodyAnimator", &InvisibleModel::bodyAnimator)
        .Field("replaceMaterial", &InvisibleModel::replaceMaterial);
}

// PlayerPool names a template that carries a PlayerFacade, and the facade links the player's other
// parts. PlayerModelSelector chooses from templates of PlayerModel, which the body checks below
// inspect as well.
void RegisterPlayer(engine::ContentRegistry& r) {
    r.Component<PlayerPool>("PlayerPool").Field("playerPrefab", &PlayerPool::playerPrefab).TemplateWith<PlayerFacade>();
    // The links run both ways: the facade names its prefab, animation, collision and move
    // components, and each of those has a playerFacade field pointing back. When one of these
    // parts is replaced in content, both ends have to be changed.
    r.Component<PlayerFacade>("PlayerFacade")
        .Field("playerPrefab", &PlayerFacade::playerPrefab)
        .Field("playerAnimation", &PlayerFacade::playerAnimation)
        .Field("playerCollision", &PlayerFacade::playerCollision)
        .Field("playerModelSelector", &PlayerFacade::playerModelSelector)
        .Field("playerMove", &PlayerFacade::playerMove);
    r.Component<PlayerPrefab>("PlayerPrefab").Field("playerFacade", &PlayerPrefab::playerFacade);
    r.Component<PlayerMove>("PlayerMove").Field("playerFacade", &PlayerMove::playerFacade);
    r.Component<PlayerCollision>("PlayerCollision")
        .Field("collisionDetection", &PlayerCollision::collisionDetection)
        .Field("playerFacade", &PlayerCollision::playerFacade);
    r.Component<PlayerAnimation>("PlayerAnimation").Field("playerFacade", &PlayerAnimation::playerFacade);
    r.Component<PlayerModelSelector>("PlayerModelSelector")
        .Field("models", &PlayerModelSelector::models)
        .TemplateWith<PlayerModel>()
        .Field("pool", &PlayerModelSelector::pool);
    // Only bodyAnimator is a plain Field; the three rib entries are optional. ribMuscleNames is
    // compared with the nodes of the model in RegisterBodyChecks, where an empty list passes
    // because there is nothing to look up.
    r.Component<PlayerModel>("PlayerModel")
        .Field("bodyAnimator", &PlayerModel::bodyAnimator)
        .Optional("ribMuscleCurve", &PlayerModel::ribMuscleCurve)
        .Optional("ribMuscles", &PlayerModel::ribMuscles)
        .Optional("ribMuscleNames", &PlayerModel::ribMuscleNames);
}

// A figure plays its controller by the game's fixed names: one the controller lacks would stand still.
template <class Figure>
void CheckPlays(engine::ContentRegistry& r, engine::AnimatorControllerUse (*use)()) {
    // Concerns nodes with both an Animator and a Figure; the Figure argument has no name because
    // only its presence matters. The function pointer is captured by value and called on each
    // check, so the list of needed names is fetched then and not at registration.
    r.CheckNode<engine::Animator, Figure>(
        [use](const engine::Animator& a, const Figure&, const engine::NodeCheckContext& ctx) {
            // Without a controller there is nothing to compare, and the next line would
            // dereference null.
            if (!a.controller) return;
            if (auto missing = engine::FindMissingUse(*a.controller, use()); !missing.empty())
                ctx.Fail(a, "controller", missing);
        });
}

// The course is built for a figure of 1.8 m (walls of twice that, holes in its poses): one much
// smaller or larger plays, but misses its holes or covers the course.
constexpr float kLowestFigure = 1.2f, kTallestFigure = 2.4f;

// One warning line for a figure's model of a height the course is not built for.
void WarnOfFigureHeight(const engine::ModelAsset& model, const engine::NodeCheckContext& ctx) {
    // Both limits are inclusive. A model 1.8 m tall returns silently; one of 1.0 m is reported as
    // "expected a figure 1.2 to 2.4 m tall", "found 1.00 m". This is a warning and not a failure,
    // since such a figure still plays.
    float height = engine::GetRestHeight(model);
    if (height >= kLowestFigure && height <= kTallestFigure) return;
    ctx.WarnOf(model.path, "/",
               fmt::format("expected a figure {0:.1f} to {1:.1f} m tall in its rest pose, as the course is built for, "
                           "found {2:.2f} m",
                           kLowestFigure, kTallestFigure, height));
}

// Each figure's model, once per file however many templates use it.
template <class Figure>
void CheckFigureHeight(engine::ContentRegistry& r, std::shared_ptr<std::set<std::string>> measured) {
    // The lambda copies the shared pointer, so the set outlives the function that created it.
    r.CheckNode<engine::Model, Figure>(
        [measured](const engine::Model& m, const Figure&, const engine::NodeCheckContext& ctx) {
            // The null test must come first, as the insert reads the model's path.
            // insert(...).second is true only for a path not yet in the set: if a player and a
            // mate use the same file, the first check measures it and the second does nothing.
            if (m.model && measured->insert(m.model->path).second) WarnOfFigureHeight(*m.model, ctx);
        });
}

// The body's parts name the model's nodes: a name the model lacks leaves a part unmoved.
void RegisterBodyChecks(engine::ContentRegistry& r) {
    // One set is passed to all five height checks, so a file is measured once across the kinds of
    // figure and not once for each kind.
    auto measured = std::make_shared<std::set<std::string>>();
    CheckFigureHeight<PlayerModel>(r, measured);
    CheckFigureHeight<DoppelModel>(r, measured);
    CheckFigureHeight<MateModel>(r, measured);
    CheckFigureHeight<ShadowModel>(r, measured);
    CheckFigureHeight<InvisibleModel>(r, measured);
    // Each figure is paired with the list of names its own animation code uses. A new kind of
    // figure needs a line in both groups, one for its height and one for its controller.
    CheckPlays<PlayerModel>(r, body_animation::PlayerUse);
    CheckPlays<DoppelModel>(r, body_animation::FollowerUse);
    CheckPlays<MateModel>(r, body_animation::MateUse);
    CheckPlays<ShadowModel>(r, body_animation::ShadowUse);
    CheckPlays<InvisibleModel>(r, body_animation::SilhouetteUse);
    r.CheckNode<engine::Model, engine::Ragdoll>([](const engine::Model& m, const engine::Ragdoll& ragdoll,
                                                   const engine::NodeCheckContext& ctx) {
        // Either asset may be unset, and then there is no pair to compare. A ragdoll whose own
        // model field is empty skips the path comparison below but still has its bones looked up.
        if (!m.model || !ragdoll.ragdoll) return;
        // A ragdoll says which model it was made for: put beside another, its frames are that one's.
        if (!ragdoll.ragdoll->model.empty() && ragdoll.ragdoll->model != m.model->path)
            throw engine::ContentError(
                ragdoll.ragdoll->path, "/model",
                "expected " + m.model->path + ", the model beside it, found " + engine::Quote(ragdoll.ragdoll->model));
        // A negative index from FindNode means that the model has no node of that name. The
        // message names both files and ends with what NearestNode returns for the bone, to help
        // with a misspelt name.
        for (auto& body : ragdoll.ragdoll->bodies)
            if (m.model->FindNode(body.bone) < 0)
                ctx.Fail(ragdoll, "ragdoll",
                         "expected bones of " + m.model->path + ", the model beside it, found bone " +
                             engine::Quote(body.bone) + " of " + ragdoll.ragdoll->path + " which it lacks" +
                             m.model->NearestNode(body.bone));
    });
    // Muscle names get a warning where ragdoll bones get a failure.
    r.CheckNode<engine::Model, PlayerModel>(
        [](const engine::Model& m, const PlayerModel& player, const engine::NodeCheckContext& ctx) {
            if (!m.model) return;
            for (auto& name : player.ribMuscleNames)
                if (m.model->FindNode(name) < 0) {
                    ctx.Warn(player, "ribMuscleNames",
                             "expected nodes of " + m.model->path + ", the model beside it, found " +
                                 engine::Quote(name) + " which it lacks" + m.model->NearestNode(name));
                    // Stops at the first unknown name, so a list with five wrong names gives one
                    // warning; the next shows up once the first is corrected.
                    return;
                }
        });
}

// The switcher's five cameras are all plain fields, whereas VirtualCameraTargets can do without
// wallStopCamera. CameraKick takes nothing from content.
void RegisterCameras(engine::ContentRegistry& r) {
    r.Component<VirtualCameraSwitcher>("VirtualCameraSwitcher")
        .Field("runCameraOverHead", &VirtualCameraSwitcher::runCameraOverHead)
        .Field("runCameraFront", &VirtualCameraSwitcher::runCameraFront)
        .Field("finishCamera", &VirtualCameraSwitcher::finishCamera)
        .Field("failCamera", &VirtualCameraSwitcher::failCamera)
        .Field("hitCamera", &VirtualCameraSwitcher::hitCamera);
    r.Component<VirtualCameraTargets>("VirtualCameraTargets")
        .Field("common", &VirtualCameraTargets::common)
        .Optional("wallStopCamera", &VirtualCameraTargets::wallStopCamera);
    r.Component<CameraKick>("CameraKick");
}

}  // namespace

// A new engine or game module has to be added here for its types to be known to a registry filled
// through this function. Everything goes into the registry passed in, so a second registry needs
// its own call and gets its own set of measured models.
void RegisterGameContent(engine::ContentRegistry& r) {
    engine::RegisterRenderContent(r);
    engine::RegisterAnimationContent(r);
    engine::RegisterPhysicsContent(r);
    engine::RegisterUiContent(r);
    engine::RegisterCameraRigContent(r);
    engine::RegisterParticlesContent(r);
    engine::RegisterTimelineContent(r);
    engine::RegisterSocialContent(r);
    engine::RegisterAudioContent(r);
    RegisterFlow(r);
    RegisterLevels(r);
    RegisterPlayer(r);
    RegisterCameras(r);
    RegisterBodyChecks(r);
    RegisterStandaloneContent(r);
    RegisterScreensContent(r);
    RegisterCrowdContent(r);
    RegisterEffectsContent(r);
    RegisterGameAudioContent(r);
}

}  // namespace poseway

/*
 * Runs one level: places a wall for each usable panel slot beyond the start gate, moves the scroll
 * node while scrolling is on, and tells the walls where the player is. Initialize fills
 * _bodyPanelRenderers, which the label pass and the player-move handler then read; a destroyed
 * wall reports through _bodyPanelDestroy and is taken off that list. Awake has to run before
 * Initialize, because the walls copy _levelHorizontal and place their holes by it.
 */
#include "game/levels/LevelPrefab.h"

#include "game/levels/bodypanels/BodyPanels.h"
#include "game/levels/invisible/Invisible.h"

#include "engine/render/StaticMeshMerge.h"
#include "engine/rx/Subject.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace poseway {

void LevelPrefabDev::Awake() {
    if (leftEdge && rightEdge)
        _levelHorizontal = LevelHorizontalInfo(leftEdge->GetPosition(), rightEdge->GetPosition());
}

void LevelPrefabDev::Start() {
    _bodyPanelDestroyed = _bodyPanelDestroy.AddListener([this](BodyPanelRenderer& panel) {
        std::erase_if(_bodyPanelRenderers, [&](const auto& p) { return !p || p.Get() == &panel; });
    });
    SpeedUpScrollSpeed(GetNode().GetDestroyToken()).Forget();
}

void LevelPrefabDev::Update() {
    if (_isScroll && scroll) {
        auto& s = *scroll;
        // The step follows the scroll node's own z axis: at speed 5, a frame of 0.02 s moves it
        // 0.1 units.
        s.SetLocalPosition(s.GetLocalPosition() +
                           s.GetLocalRotation() * glm::vec3(0, 0, -_scrollSpeed * GetWorld().GetTime().GetDeltaTime()));
    }
    ShowNextLabels();
}

void LevelPrefabDev::ShowNextLabels() {
    const float playerZ = player ? player->GetPosition().z : 0.0f;
    int ahead = 0;
    for (auto& ref : _bodyPanelRenderers) {
        auto* panel = ref.Get();
        if (!panel) continue;
        float distance = panel->GetNode().GetPosition().z - playerZ;
        // Counts on the list running from near to far, as Initialize appends in index order. With
        // the player at z 0 and walls at 20, 40 and 60, the first two are shown and the third is
        // not. A wall already passed is not counted and keeps its flag.
        bool shown = distance > 0 ? ++ahead <= kLabelsAhead : panel->IsLabelShown();
        // Gives 1 at distance 9, 0.5 at 6.5 and 0 at 4; SetLabelShown clamps what lies outside.
        panel->SetLabelShown(shown, (distance - kLabelGoneAt) / (kLabelFadeFrom - kLabelGoneAt));
    }
}

void LevelPrefabDev::Initialize(engine::rx::Observable<PlayerMoveInfo> onPlayerMove,
                                std::shared_ptr<const engine::Template> invisiblePrefab, BodyPanelPool& bodyPanelPool) {
    auto& world = GetWorld();
    // The road's boxes scroll as one: a few draws instead of one a box.
    if (auto* s = scroll.Get()) engine::MergeStaticMeshes(*s);
    const auto& sets = bodyPanelPool.BodyPanelSets();
    const int n = static_cast<int>(sets.size());
    engine::Node& gate = bodyPanelStart->GetNode();
    if (finishPrefab) {
        auto& finish = engine::Instantiate(world, *finishPrefab, scroll.Get());
        // One interval past the last slot: a gate at z 10 with 5 slots puts the finish at 110.
        finish.SetPosition({0, 0, gate.GetPosition().z + BodyPanelInterval * static_cast<float>(n)});
    }
    for (int i = 0; i < n; ++i) {
        BodyPanelSet* set = sets[static_cast<size_t>(i)].Get();
        // A skipped slot leaves a gap: the walls after it keep their index, and so their distance
        // and coin label.
        if (!set || !bodyPanelRenderPrefab) continue;
        auto& panelNode = engine::Instantiate(world, *bodyPanelRenderPrefab, &gate);
        auto* panel = panelNode.GetComponent<BodyPanelRenderer>();
        if (!panel) continue;
        panel->Initialize(set->Material(), i, {0, 0, BodyPanelInterval * static_cast<float>(i)}, _levelHorizontal,
                          [this](BodyPanelRenderer& p) { _bodyPanelDestroy.Invoke(p); });
        if (auto* marker = set->GetInvisibleMarker()) {
            // Comes after the wall's Initialize, which settles the hole's x that the marker
            // copies, and before the new silhouette is made, since the marker destroys the
            // children it finds.
            marker->Initialize(*panel);
            if (invisiblePrefab) {
                auto& silhouette = engine::Instantiate(world, *invisiblePrefab, &marker->GetNode());
                if (auto* s = silhouette.GetComponent<InvisiblePrefab>())
                    s->Initialize(CreateInvisibleInfo(0, *marker));
            }
        }
        _bodyPanelRenderers.emplace_back(panel);
    }
    ShowNextLabels();
    // One shared connection of the mapped positions, ended with the level.
    auto positions =
        engine::rx::Publish(onPlayerMove.Select([](const PlayerMoveInfo& m) { return m.PlayerPosition(); }));
    positions.Subscribe([this](const glm::vec3& p) { UpdateColorOk(p); }).AddTo(GetNode().GetBag());
    positions.Connect().AddTo(GetNode().GetBag());
}

void LevelPrefabDev::UpdateColorOk(const glm::vec3& p) {
    // Walked on a copy, kept from move to move so that none allocates.
    _colorOkPanels.assign(_bodyPanelRenderers.begin(), _bodyPanelRenderers.end());
    for (auto& ref : _colorOkPanels)
        if (auto* panel = ref.Get())
            panel->SetColorOkEnabled(std::abs(p.x - panel->CorrectPosePosition().x) < _levelHorizontal.ThresholdX());
    _colorOkPanels.clear();
}

engine::Task<engine::Node*> LevelPrefabDev::GetPlayerStartTransformAsync(engine::CancellationToken) {
    co_return player.Get();
}

namespace {
template <class M>
std::vector<engine::Ref<M>> ActiveMarkers(engine::Node* scroll) {
    std::vector<engine::Ref<M>> out;
    if (scroll)
        for (auto* m : scroll->GetComponentsInChildren<M>(false))
            if (m->IsActiveAndEnabled()) out.emplace_back(m);
    return out;
}
}  // namespace

engine::Task<std::vector<engine::Ref<MateMarker>>> LevelPrefabDev::GetMateMarkersAsync(engine::CancellationToken) {
    co_return ActiveMarkers<MateMarker>(scroll.Get());
}

engine::Task<std::vector<engine::Ref<ShadowMarker>>> LevelPrefabDev::GetShadowMarkersAsync(engine::CancellationToken) {
    co_return ActiveMarkers<ShadowMarker>(scroll.Get());
}

// Waits for the gate, then raises the speed by frame time: from 5, with an acceleration of 2, it
// reaches 11 after 3 seconds, and nothing caps it. Without a gate the speed stays as set.
engine::Task<> LevelPrefabDev::SpeedUpScrollSpeed(engine::CancellationToken token) {
    if (!bodyPanelStart) co_return;
    co_await bodyPanelStart->OnBodyPanelArrived();
    auto& tasks = GetWorld().GetTasks();
    while (!token.IsCancellationRequested()) {
        co_await tasks.NextFrame(engine::FramePhase::Update, token);
        _scrollSpeed += ScrollAccel * GetWorld().GetTime().GetDeltaTime();
    }
}

}  // namespace poseway

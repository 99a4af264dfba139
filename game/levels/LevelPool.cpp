/*
 * Replaces the level on screen in steps spread over frames: remove the old one, wait, instantiate
 * the template, gather its markers, then make it current. The scroll flag and the player's moves
 * are relayed through subjects, so a level needs no link to their senders. A new level counts as
 * current only once its markers have arrived.
 */
#include "game/levels/LevelPool.h"

#include "game/levels/Backdrop.h"
#include "game/levels/LevelPrefab.h"
#include "game/levels/bodypanels/BodyPanels.h"

#include "engine/scene/World.h"

#include <stdexcept>

namespace poseway {

void LevelPool::Start() {
    _scrollEnabled.AsObservable()
        .Subscribe([this](const bool& value) {
            // A value sent while no level is current is dropped, not stored for the next one.
            if (auto* level = _currentLevelInstance.Get()) level->SetScrollEnabled(value);
        })
        .AddTo(GetNode().GetBag());
}

void LevelPool::SetBodyPanelPool(BodyPanelPool& bodyPanelPool) { _bodyPanelPool = &bodyPanelPool; }

int LevelPool::TemplateIndexOf(int levelIndex) const {
    int n = static_cast<int>(levelPrefabs.size());
    if (n == 0) return -1;
    // The remainder keeps the sign of the index: with 3 templates, 7 gives 1, while -1 gives -1
    // and is lifted to 2.
    int m = levelIndex % n;
    return m < 0 ? m + n : m;
}

engine::Task<LevelCreatedInfo> LevelPool::GenerateLevel(int levelIndex, engine::CancellationToken token) {
    if (auto* current = _currentLevelInstance.Get()) GetWorld().Destroy(current->GetNode());
    // Between courses the ground is whole.
    if (auto* ground = backdrop.Get()) ground->SetCourseLaid(false);
    // The old level is given up before this wait, so a cancellation here or an exception below
    // leaves no current level.
    co_await GetWorld().GetTasks().NextFrame(engine::FramePhase::Update, token);
    int index = TemplateIndexOf(levelIndex);
    if (index < 0 || !levelPrefabs[static_cast<size_t>(index)]) throw std::runtime_error("no level templates");
    auto& node = engine::Instantiate(GetWorld(), *levelPrefabs[static_cast<size_t>(index)], &GetNode());
    auto* instance = node.GetComponent<LevelPrefab>();
    if (!instance) throw std::runtime_error("level template root has no LevelPrefab");
    if (auto* ground = backdrop.Get()) ground->SetCourseLaid(true);
    engine::Ref<engine::Node> start = co_await instance->GetPlayerStartTransformAsync(token);
    auto mates = co_await instance->GetMateMarkersAsync(token);
    auto shadows = co_await instance->GetShadowMarkersAsync(token);
    auto horizontal = instance->GetLevelHorizontal();
    _currentLevelInstance = instance;
    // Needs SetBodyPanelPool to have been called first; without a pool the level is returned
    // without Initialize.
    if (_bodyPanelPool) instance->Initialize(_playerMoveRelay.AsObservable(), invisiblePrefab, *_bodyPanelPool);
    co_return LevelCreatedInfo(levelIndex, start, std::move(mates), std::move(shadows), horizontal);
}

}  // namespace poseway

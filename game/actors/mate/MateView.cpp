/*
 * Keeps one mate at each live marker of the level and its pose flag in step with the player.
 * Initialize makes the mates and hands each a callback that feeds _prefabDestroy, and the
 * subscription made in Start then takes the reported mate out of _instances. Player ratios come in
 * through _playerHorizontalRatio and lead to UpdateCorrectPose, which measures them against the
 * level stored by Initialize.
 */
#include "game/actors/mate/MateView.h"

#include "game/actors/mate/MatePrefab.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace poseway {

void MateView::Start() {
    _playerHorizontalRatio.Subscribe([this](const float& p) { UpdateCorrectPose(p); }).AddTo(GetBag());
    // Empty references go out in the same sweep as the reported mate.
    _prefabDestroy.AsObservable()
        .Subscribe([this](MatePrefab* const& gone) {
            std::erase_if(_instances, [gone](const engine::Ref<MatePrefab>& m) { return !m || m.Get() == gone; });
        })
        .AddTo(GetBag());
}

void MateView::UpdateCorrectPose(float playerRatio) {
    for (auto& ref : _instances) {
        auto* mate = ref.Get();
        auto* flag = mate ? mate->IsCorrectPose() : nullptr;
        if (!flag) continue;
        // The comparison is strict: with a threshold of 0.1 and a target of 0.5, a player at 0.45
        // sets the flag and one at 0.7 clears it.
        flag->SetValue(std::abs(mate->TargetPositionRatio() - playerRatio) < _levelHorizontal.ThresholdRatio());
    }
}

void MateView::Initialize(const InitializeMateInfo& info) {
    _levelHorizontal = info.LevelHorizontal();
    // The previous level's mates leave with their level.
    _instances.clear();
    if (!matePrefab) {
        if (!info.MateMarkers().empty()) engine::Log::Warning("MateView has no mate template");
        return;
    }
    // The callback looks the view up through a Ref on each call, so a mate that outlives the view
    // reports to nobody.
    engine::Ref<MateView> self(this);
    engine::rx::Observer<MatePrefab*> onDestroy{[self](MatePrefab* const& mate) {
                                                    if (auto* view = self.Get()) view->_prefabDestroy.OnNext(mate);
                                                },
                                                {}};
    for (auto& markerRef : info.MateMarkers()) {
        auto* marker = markerRef.Get();
        if (!marker) continue;
        auto& node = engine::Instantiate(GetWorld(), *matePrefab, &marker->GetNode());
        auto* mate = node.GetComponent<MatePrefab>();
        if (!mate) {
            engine::Log::Warning("MateView: the mate template has no MatePrefab");
            GetWorld().Destroy(node);
            continue;
        }
        float ratio = info.LevelHorizontal().HorizontalRatio(marker->GetNode().GetPosition());
        mate->Initialize(0, ratio, _levelHorizontal.Length(), onDestroy);
        _instances.emplace_back(mate);
    }
}

}  // namespace poseway

/*
 * Keeps a count of walls passed from two event streams and draws it, with the size of the doppel
 * pool, into the fill bar and the two texts. The count advances even while the panel is hidden;
 * OnEnable and Update then draw whatever it has reached.
 */
#include "game/gamestatepanels/RunProgress.h"

#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/player/PlayerPool.h"

#include <fmt/format.h>

#include <algorithm>

namespace poseway {

void RunProgress::Construct(IGameStateDirector& gameStateDirector, PlayerPool& playerPool, DoppelPool& doppelPool) {
    _doppelPool = &doppelPool;
    // Wired here, not at Start: the panel is hidden until the first run, and the count starts before it.
    gameStateDirector.OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) {
            if (message->Type() == CycleMessageType::Ready) _passed = 0;
        })
        .AddTo(_subscriptions);
    playerPool.OnPassPanel()
        .Subscribe([this](const PassPanelInfo& pass) {
            // An index of 3 makes the count 4; max keeps a later, lower index from taking it back.
            _passed = std::max(_passed, pass.PanelIndex() + 1);
            if (IsActiveAndEnabled()) Refresh();
        })
        .AddTo(_subscriptions);
}

void RunProgress::Refresh() {
    constexpr int walls = FinishMessage::kFinishLineIndex;
    if (auto* f = fill.Get()) f->anchorMax.x = static_cast<float>(std::min(_passed, walls)) / walls;
    if (auto* t = wallsText.Get()) t->SetText(fmt::format("{0}/{1}", _passed, walls));
    // Before Construct has set the pool, the mates read as zero.
    int mates = _doppelPool ? static_cast<int>(_doppelPool->GetInstances().size()) : 0;
    if (auto* t = matesText.Get()) t->SetText(fmt::format("\u00d7{0}", mates));
}

}  // namespace poseway

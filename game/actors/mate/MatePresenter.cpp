/*
 * Passes each mate initialization notice on to the view, beginning when Start runs.
 */
#include "game/actors/mate/MatePresenter.h"

#include "game/actors/mate/MateView.h"

namespace poseway {

void MatePresenter::Start() {
    _actorService.InitializeMate()
        .Subscribe([this](const InitializeMateInfo& info) { _mateView.Initialize(info); })
        .AddTo(_subscriptions);
}

}  // namespace poseway

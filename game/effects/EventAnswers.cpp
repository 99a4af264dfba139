/*
 * Turns streams from the player pool, the doppel pool and the state director into calls of one
 * routine, Answer, which differ in template, place and streak. Construct has to come before Start,
 * which subscribes to nothing when the director or a pool is missing. Wall passes move the streak
 * and Ready resets it. Answer shows the template as a pooled burst first, because the tuning for
 * the word and the camera kick is read from that burst's own node.
 */
#include "game/effects/EventAnswers.h"

#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/cameras/CameraKick.h"
#include "game/effects/EventAnswer.h"
#include "game/effects/StageEffect.h"
#include "game/effects/WorldEffect.h"
#include "game/machines/ui/PopWordLayer.h"

#include "engine/scene/World.h"

#include <algorithm>
#include <string>

namespace poseway {

void EventAnswers::Construct(IGameStateDirector& gameStateDirector, PlayerPool& playerPool, DoppelPool& doppelPool,
                             WorldEffect& worldEffect, PopWordLayer& words) {
    _gameStateDirector = &gameStateDirector;
    _playerPool = &playerPool;
    _doppelPool = &doppelPool;
    _worldEffect = &worldEffect;
    _words = &words;
}

void EventAnswers::Start() {
    _kick = engine::Ref<CameraKick>(GetWorld().FindComponent<CameraKick>(true));
    if (!_gameStateDirector || !_playerPool || !_doppelPool) return;
    auto& bag = GetBag();
    _playerPool->OnPassPanel().Subscribe([this](const PassPanelInfo& pass) { OnPass(pass); }).AddTo(bag);
    engine::rx::Merge(_playerPool->OnMateTrigger(), _doppelPool->OnMateSuccess())
        .Subscribe([this](IMateTrigger* const& mate) {
            // The mate is still there this frame, to be answered where it stood.
            if (auto* c = dynamic_cast<engine::Component*>(mate)) Answer(mateWon, c->GetNode().GetPosition(), 1, false);
        })
        .AddTo(bag);
    _doppelPool->OnKnockDown()
        .Subscribe([this](const glm::vec3& at) { Answer(followerDown, at, 1, false); })
        .AddTo(bag);
    _gameStateDirector->OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) {
            auto type = message->Type();
            if (type == CycleMessageType::Ready) EndAll();
            auto* finish = dynamic_cast<const FinishMessage*>(message.get());
            // A finish counts as a stop only when it is not at the finish line; reaching the line
            // gets no answer here.
            bool stopped = type == CycleMessageType::Fail || (finish && !finish->IsFinishLine());
            if (auto* player = _playerPool->GetPlayer(); stopped && player)
                Answer(hit, player->Move().Transform().GetPosition(), 1, false);
        })
        .AddTo(bag);
}

void EventAnswers::OnPass(const PassPanelInfo& pass) {
    bool clean = pass.OffCentre() <= cleanWithin;
    // With cleanWithin at 0.5, an offset of 0.5 still lengthens the streak, while 0.6 drops it to
    // 0; the answer then plays as for a streak of 1.
    _streak = clean ? _streak + 1 : 0;
    Answer(wallPass, pass.HolePosition(), std::max(_streak, 1), !clean);
}

void EventAnswers::Answer(const std::shared_ptr<const engine::Template>& answer, glm::vec3 at, int streak, bool off) {
    if (!answer || !_worldEffect) return;
    const EventAnswer* tuning = nullptr;
    // The answer's template is its burst too: its root carries the tuning beside the effect.
    StageEffect* burst = _worldEffect->Show(answer, at);
    if (burst) tuning = burst->GetComponent<EventAnswer>();
    // A template without tuning still plays its burst, but brings no word or kick.
    if (!tuning) return;
    float strength = tuning->StrengthFor(streak);
    burst->GetNode().SetPosition(at + tuning->burstOffset);
    // A pooled burst keeps the strength of its last play, so each answer sets it anew.
    burst->SetStrength(strength);
    if (auto* kick = _kick.Get()) {
        kick->Punch(tuning->punchDegrees * strength, tuning->punchSeconds);
        // The shake is the same at any strength; the punch, the burst and the word grow.
        kick->Shake(tuning->shake, tuning->shakeSeconds);
    }
    PopWord::Look look;
    look.word = tuning->WordFor(streak, off);
    look.color = off ? tuning->offWordColor : tuning->wordColor;
    look.scale = tuning->wordScale * strength;
    look.rise = tuning->wordRise;
    look.seconds = tuning->wordSeconds;
    if (!look.word.empty() && _words) _words->Show(at + tuning->wordOffset, look);
}

void EventAnswers::EndAll() {
    _streak = 0;
    if (_worldEffect) _worldEffect->ReturnAll();
    if (_words) _words->EndAll();
}

}  // namespace poseway

/*
 * Connects the game's streams to cues and vibrations. Start subscribes to buttons, cycle messages,
 * mates, passes and knock-downs, while fireworks are found by polling counts in Update. Play and
 * Vibrate both ask the mixer first, so its one mute flag silences sound and vibration alike. The
 * GameSound value is the index into the names, the cues and the play counts, so their orders must
 * agree.
 */
#include "game/audio/GameSounds.h"

#include "game/GameLifetimeScope.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/player/PassPanelInfo.h"
#include "game/actors/player/PlayerPool.h"
#include "game/directors/IGameStateDirector.h"
#include "game/effects/WorldEffect.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/Haptics.h"
#include "engine/di/Container.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace poseway {

namespace {

constexpr const char* kNames[] = {"tap",          "runStart", "pass",   "wallStop",  "crash",
                                  "followerDown", "mateWon",  "finish", "fireworks", "resultPanel"};
// This checks the number of names, not their order: a new sound has to go to the same place in the
// enum, in this table and in CueOf.
static_assert(std::size(kNames) == static_cast<size_t>(GameSound::Count));

// The mute button's label says what is heard.
constexpr const char* kSoundOn = "Sound";
constexpr const char* kSoundOff = "Muted";

}  // namespace

const char* ToString(GameSound sound) { return kNames[static_cast<size_t>(sound)]; }

const engine::SoundCue& GameSounds::CueOf(GameSound sound) const {
    const engine::SoundCue* cues[] = {&tap,          &runStart, &pass,   &wallStop,  &crash,
                                      &followerDown, &mateWon,  &finish, &fireworks, &resultPanel};
    return *cues[static_cast<size_t>(sound)];
}

void GameSounds::Start() {
    auto& world = GetWorld();
    // A null mixer ends Start here, and the other methods test for it again before they use it.
    _mixer = world.GetModule<engine::AudioMixer>();
    if (!_mixer) return;
    // Every buffer is made now: playing during a stage only takes a voice.
    for (size_t i = 0; i < static_cast<size_t>(GameSound::Count); ++i)
        _mixer->Prepare(CueOf(static_cast<GameSound>(i)).clip);

    auto* canvas = world.FindComponent<engine::Canvas>(true);
    // Built before the loop over the buttons below, so that the loop finds this one too. Its
    // toggle is therefore subscribed ahead of its tap sound.
    if (muteButtonPrefab && canvas) {
        auto& root = engine::Instantiate(world, *muteButtonPrefab, &canvas->GetNode());
        _muteLabel = root.GetComponentInChildren<engine::Text>(true);
        if (auto* button = root.GetComponentInChildren<engine::Button>(true))
            button->OnClick().Subscribe([this](const engine::rx::Unit&) { SetMuted(!IsMuted()); }).AddTo(GetBag());
        ShowMute();
    }
    // The mute button's own tap is heard once sound is back on.
    for (auto* button : world.FindComponents<engine::Button>(true))
        button->OnClick().Subscribe([this](const engine::rx::Unit&) { Play(GameSound::Tap); }).AddTo(GetBag());

    auto* scope = world.FindComponent<GameLifetimeScope>(true);
    // Without a container only the buttons are wired. The world effect is not looked up either, so
    // Update plays no fireworks.
    if (!scope || !scope->GetContainer()) return;
    scope->GetContainer()
        ->Resolve<IGameStateDirector>()
        .OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& m) {
            switch (m->Type()) {
                case CycleMessageType::Ready: _streak = 0; break;
                case CycleMessageType::Run: Play(GameSound::RunStart); break;
                case CycleMessageType::Finish:
                    // The cast relies on messages of type Finish being FinishMessage objects. A
                    // finish that is not at the finish line gets the wall sound and the hit
                    // vibration.
                    if (static_cast<const FinishMessage&>(*m).IsFinishLine()) {
                        Play(GameSound::Finish);
                    } else {
                        Play(GameSound::WallStop);
                        Vibrate(kHitVibration);
                    }
                    _streak = 0;
                    break;
                case CycleMessageType::Fail:
                    Play(GameSound::Crash);
                    Vibrate(kHitVibration);
                    _streak = 0;
                    break;
                case CycleMessageType::Result: Play(GameSound::ResultPanel); break;
                default: break;
            }
        })
        .AddTo(GetBag());
    auto mate = [this](IMateTrigger* const&) {
        Play(GameSound::MateWon);
        Vibrate(kMateVibration);
    };
    if (auto* players = world.FindComponent<PlayerPool>(true)) {
        players->OnMateTrigger().Subscribe(mate).AddTo(GetBag());
        players->OnPassPanel()
            .Subscribe([this](const PassPanelInfo&) {
                // With the default step of 1 and limit of 12, a streak of 0 plays at scale 1, a
                // streak of 3 at 2^(3/12), about 1.19, and 12 or more at 2, one octave up.
                const int steps = std::min(_streak, passPitchStepsMax);
                Play(GameSound::Pass, std::exp2(static_cast<float>(steps) * passPitchStep / 12.0f));
                Vibrate(kPassVibration);
                // Raised after playing, so the first pass of a run is heard unshifted. It counts
                // on while muted and beyond the step limit.
                ++_streak;
            })
            .AddTo(GetBag());
    }
    if (auto* followers = world.FindComponent<DoppelPool>(true)) {
        followers->OnMateSuccess().Subscribe(mate).AddTo(GetBag());
        followers->OnKnockDown().Subscribe([this](const glm::vec3&) { Play(GameSound::FollowerDown); }).AddTo(GetBag());
    }
    _worldEffect = world.FindComponent<WorldEffect>(true);
}

void GameSounds::Update() {
    if (!_mixer) return;
    // A crackle for each burst of fireworks let off.
    if (auto* effects = static_cast<WorldEffect*>(_worldEffect.Get())) {
        // Created less idle gives the effects now in use. A rise from 1 to 3 in one frame plays a
        // single crackle.
        const int shown =
            effects->GetCreatedCount(EffectType::Fireworks) - effects->GetIdleCount(EffectType::Fireworks);
        if (shown > _fireworksShown) Play(GameSound::Fireworks);
        // Stored on a fall as well, or an effect that is used again would not show as a rise.
        _fireworksShown = shown;
    }
}

void GameSounds::Play(GameSound sound, float pitchScale) {
    // Leaving before the count and the random pick means a muted sound changes neither.
    if (!_mixer || _mixer->IsMuted()) return;
    const auto& cue = CueOf(sound);
    if (!cue.IsSet()) return;
    // A range whose ends are equal or reversed gives pitchMin and draws no random number.
    float pitch = cue.pitchMin < cue.pitchMax ? _random.Range(cue.pitchMin, cue.pitchMax) : cue.pitchMin;
    _mixer->Play(cue.clip, cue.volume, pitch * pitchScale);
    ++_playCounts[static_cast<size_t>(sound)];
}

void GameSounds::Vibrate(int milliseconds) {
    if (!_mixer || _mixer->IsMuted()) return;
    if (auto* haptics = GetWorld().GetModule<engine::Haptics>()) haptics->Vibrate(milliseconds);
}

void GameSounds::SetMuted(bool muted) {
    if (!_mixer) return;
    _mixer->SetMuted(muted);
    // The label is written after the mixer has changed, because ShowMute reads the state back from
    // it.
    ShowMute();
}

// Without a mixer the answer is false, not muted.
bool GameSounds::IsMuted() const { return _mixer && _mixer->IsMuted(); }

void GameSounds::ShowMute() {
    if (auto* label = _muteLabel.Get()) label->SetText(IsMuted() ? kSoundOff : kSoundOn);
}

}  // namespace poseway

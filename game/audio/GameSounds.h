#pragma once
// The game's sounds and vibrations: listens to what the game already
// publishes (the cycle, trigger entries, mates won, buttons, followers
// falling, fireworks) and plays the cue content names for each, through the
// world's mixer. Owns the mute button on the overlay, whose setting lasts as
// long as the game runs. Without a mixer in the world it does nothing at
// all: no sound, no button. It never changes what the game does.
#include "engine/audio/SoundCue.h"
#include "engine/content/Template.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class AudioMixer;
class Text;
}  // namespace engine

namespace poseway {

// The events that have a sound, in the order of the names below.
enum class GameSound {
    Tap,
    RunStart,
    Pass,
    WallStop,
    Crash,
    FollowerDown,
    MateWon,
    Finish,
    Fireworks,
    ResultPanel,
    Count
};
const char* ToString(GameSound sound);

class GameSounds : public engine::Component {
public:
    engine::SoundCue tap, runStart, pass, wallStop, crash, followerDown, mateWon, finish, fireworks, resultPanel;
    // Each clean pass of a streak plays this many semitones higher, up to `passPitchStepsMax` steps.
    float passPitchStep = 1;
    int passPitchStepsMax = 12;
    // Built over the scene's overlay canvas, last, so that it is drawn above the panels.
    std::shared_ptr<const engine::Template> muteButtonPrefab;

    // Vibration on each event, in milliseconds.
    static constexpr int kPassVibration = 10, kMateVibration = 30, kHitVibration = 80;

    void Update();

    // Sounds started so far (not counting those a mute silenced).
    int GetPlayCount(GameSound sound) const { return _playCounts[static_cast<size_t>(sound)]; }
    // The streak the next pass plays at: clean passes since the run started.
    int GetStreak() const { return _streak; }
    void SetMuted(bool muted);
    bool IsMuted() const;

protected:
    void Start() override;

private:
    const engine::SoundCue& CueOf(GameSound sound) const;
    void Play(GameSound sound, float pitchScale = 1);
    void Vibrate(int milliseconds);
    void ShowMute();

    engine::AudioMixer* _mixer = nullptr;
    // The pitch picks: the world's own random numbers are the game's, not ours.
    engine::Random _random{0x50554e44};
    std::array<int, static_cast<size_t>(GameSound::Count)> _playCounts{};
    int _streak = 0;
    engine::Ref<engine::Text> _muteLabel;
    engine::Ref<engine::Component> _worldEffect;
    int _fireworksShown = 0;
};

}  // namespace poseway

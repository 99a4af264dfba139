#pragma once
// The world's audio: a fixed pool of voices that play sounds, a master
// volume and mute, over OpenAL. Three outputs: the system's device (the
// window and the page), the loopback device that renders a fixed number of
// samples per simulation step (headless runs and tests: the mix is then
// the same on every run), or none (no device: everything stays silent).
// Playing takes a free voice, or the oldest; it allocates and decodes
// nothing. Not a music player, no streaming and no 3D positions.
#include "engine/audio/Sound.h"
#include "engine/rx/Subscription.h"
#include "engine/scene/World.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AudioOutput { None, Device, Loopback };

struct AudioMixerOptions {
    AudioOutput output = AudioOutput::Loopback;
    int voices = 16;
    // Loopback: keep every rendered sample for GetCapture.
    bool capture = false;
};

class AudioMixer : public WorldModule {
public:
    // What the loopback device's capture holds: 16-bit stereo at 48 kHz, 800 frames a 1/60 s step.
    static constexpr int kLoopbackRate = 48000;
    static constexpr int kLoopbackChannels = 2;
    static constexpr int kFramesPerStep = 800;

    // Renders after everything else of each step has run, so that a sound
    // played during a step starts in that step's samples.
    AudioMixer(World& world, const AudioMixerOptions& options);
    ~AudioMixer() override;

    // False when no device could be opened: then nothing plays.
    bool HasOutput() const;
    AudioOutput GetOutput() const { return _output; }
    // Why there is no output, in a few words ("no audio device").
    const std::string& GetError() const { return _error; }

    // Makes the device's copy of `sound` now, so that the first Play of it does not.
    void Prepare(const std::shared_ptr<const Sound>& sound);
    // Starts `sound` on a voice at `volume` (0-1) and `pitch` (1 as recorded).
    // Nothing plays while muted.
    void Play(const std::shared_ptr<const Sound>& sound, float volume = 1, float pitch = 1);
    void StopAll();
    int GetPlayingCount() const;

    void SetMasterVolume(float volume);
    float GetMasterVolume() const { return _masterVolume; }
    void SetMuted(bool muted);
    bool IsMuted() const { return _muted; }

    // Holds the device while the game does not run (a hidden page), and lets it go on.
    void Suspend();
    void Resume();

    // Loopback: renders one step's samples; the world's hook calls it each step.
    void RenderStep();
    // Loopback with capture: every sample rendered so far, interleaved stereo.
    const std::vector<int16_t>& GetCapture() const { return _capture; }

private:
    struct Device;

    void MakeCurrent() const;
    void ApplyListenerGain();

    World& _world;
    AudioOutput _output;
    std::unique_ptr<Device> _device;
    std::string _error;
    float _masterVolume = 1;
    bool _muted = false;
    bool _capturing = false;
    rx::Subscription _hook;
    std::vector<float> _scratch;
    std::vector<int16_t> _capture;
};

}  // namespace engine

#include "engine/audio/AudioMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// Emscripten's OpenAL has the pause extension but not the header that declares it.
using LPALCDEVICEPAUSESOFT = void (*)(ALCdevice* device);
using LPALCDEVICERESUMESOFT = void (*)(ALCdevice* device);
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

// A run's capture grows by this many steps at a time (10 s), not at every step.
constexpr size_t kCaptureChunkSteps = 600;

// The system's device, opened with standard error closed for the while: the
// backends' own complaints (ALSA writes a dozen lines when there is no card)
// would bury the one line the game says about it.
ALCdevice* OpenQuietly() {
#ifdef __EMSCRIPTEN__
    return alcOpenDevice(nullptr);
#else
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return device;
#endif
}

}  // namespace

struct AudioMixer::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
#ifdef ALC_SOFT_loopback
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
#else
    void (*renderSamples)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
#endif
    LPALCDEVICEPAUSESOFT pause = nullptr;
    LPALCDEVICERESUMESOFT resume = nullptr;
    std::vector<ALuint> voices;
    // When each voice was last started, to take the oldest when all play.
    std::vector<uint64_t> startedAt;
    uint64_t starts = 0;
    // The device's buffer of each prepared sound; the sound is held so that its address stays its own.
    std::map<const Sound*, std::pair<std::shared_ptr<const Sound>, ALuint>> buffers;
    bool suspended = false;

    ~Device() {
        if (context) {
            alcMakeContextCurrent(context);
            if (!voices.empty()) {
                for (ALuint v : voices) alSourceStop(v);
                alDeleteSources(static_cast<ALsizei>(voices.size()), voices.data());
            }
            for (auto& [sound, entry] : buffers) alDeleteBuffers(1, &entry.second);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

AudioMixer::AudioMixer(World& world, const AudioMixerOptions& options) : _world(world), _output(options.output) {
    auto device = std::make_unique<Device>();
    std::vector<ALCint> attributes;
    if (_output == AudioOutput::Device) {
        device->device = OpenQuietly();
        if (!device->device) _error = "no audio device";
    } else if (_output == AudioOutput::Loopback) {
#ifdef ALC_SOFT_loopback
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            auto open =
                reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            device->renderSamples =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (open && device->renderSamples) device->device = open(nullptr);
        }
        if (!device->device) _error = "no loopback audio device (ALC_SOFT_loopback)";
        // Float samples: no dither, so that silence renders as zeros. One channel: every sound is
        // mono and heard from the middle, so both sides are the same, at half the mixing.
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,           ALC_FREQUENCY, kLoopbackRate};
#else
        _error = "no loopback audio device (ALC_SOFT_loopback)";
#endif
    }
    if (device->device) {
#ifdef ALC_HRTF_SOFT
        // Plain stereo everywhere: a headphone filter chosen by the machine would change the mix.
        if (alcIsExtensionPresent(device->device, "ALC_SOFT_HRTF"))
            attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
#endif
        attributes.push_back(0);
        device->context = alcCreateContext(device->device, attributes.data());
        if (!device->context) {
            _error = "the audio device refused a context";
        } else {
            if (alcIsExtensionPresent(device->device, "ALC_SOFT_pause_device")) {
                device->pause =
                    reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device->device, "alcDevicePauseSOFT"));
                device->resume =
                    reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device->device, "alcDeviceResumeSOFT"));
            }
            _device = std::move(device);
            MakeCurrent();
            device = nullptr;
            _device->voices.resize(static_cast<size_t>(std::max(1, options.voices)));
            alGenSources(static_cast<ALsizei>(_device->voices.size()), _device->voices.data());
            _device->startedAt.assign(_device->voices.size(), 0);
            for (ALuint v : _device->voices) {
                // Heard as they are: no position, no distance.
                alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
                alSource3f(v, AL_POSITION, 0, 0, 0);
                alSourcef(v, AL_ROLLOFF_FACTOR, 0);
            }
            ApplyListenerGain();
        }
    }
    if (_output == AudioOutput::Loopback) {
        _scratch.resize(static_cast<size_t>(kFramesPerStep));
        _capturing = options.capture;
        // Last of the step: after the fixed steps, updates and late updates that play sounds.
        _hook = _world.AddHook(
            FrameHook::LateUpdate, [this] { RenderStep(); }, 1 << 20);
    }
}

// The hook ends with _hook, before the device it renders closes.
AudioMixer::~AudioMixer() { _hook.Dispose(); }

bool AudioMixer::HasOutput() const { return _device != nullptr; }

void AudioMixer::MakeCurrent() const {
    // The context is the process's: another world's mixer may have taken it.
    if (_device && alcGetCurrentContext() != _device->context) alcMakeContextCurrent(_device->context);
}

void AudioMixer::ApplyListenerGain() {
    if (!_device) return;
    MakeCurrent();
    alListenerf(AL_GAIN, _muted ? 0.0f : _masterVolume);
}

void AudioMixer::Prepare(const std::shared_ptr<const Sound>& sound) {
    if (!_device || !sound || _device->buffers.count(sound.get())) return;
    MakeCurrent();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto& samples = sound->GetSamples();
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                 sound->GetSampleRate());
    _device->buffers.emplace(sound.get(), std::make_pair(sound, buffer));
}

void AudioMixer::Play(const std::shared_ptr<const Sound>& sound, float volume, float pitch) {
    if (!_device || !sound || _muted) return;
    auto it = _device->buffers.find(sound.get());
    if (it == _device->buffers.end()) {
        Prepare(sound);
        it = _device->buffers.find(sound.get());
    }
    MakeCurrent();
    auto& voices = _device->voices;
    size_t pick = voices.size();
    for (size_t i = 0; i < voices.size() && pick == voices.size(); ++i) {
        ALint state = 0;
        alGetSourcei(voices[i], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) pick = i;
    }
    if (pick == voices.size())
        pick = static_cast<size_t>(std::min_element(_device->startedAt.begin(), _device->startedAt.end()) -
                                   _device->startedAt.begin());
    ALuint v = voices[pick];
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, static_cast<ALint>(it->second.second));
    alSourcef(v, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcef(v, AL_PITCH, std::clamp(pitch, 0.25f, 4.0f));
    alSourcePlay(v);
    _device->startedAt[pick] = ++_device->starts;
}

void AudioMixer::StopAll() {
    if (!_device) return;
    MakeCurrent();
    for (ALuint v : _device->voices) alSourceStop(v);
}

int AudioMixer::GetPlayingCount() const {
    if (!_device) return 0;
    MakeCurrent();
    int n = 0;
    for (ALuint v : _device->voices) {
        ALint state = 0;
        alGetSourcei(v, AL_SOURCE_STATE, &state);
        n += state == AL_PLAYING;
    }
    return n;
}

void AudioMixer::SetMasterVolume(float volume) {
    _masterVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyListenerGain();
}

void AudioMixer::SetMuted(bool muted) {
    _muted = muted;
    // What plays stops too: a muted game is silent at once.
    if (muted) StopAll();
    ApplyListenerGain();
}

void AudioMixer::Suspend() {
    if (!_device || _device->suspended || !_device->pause) return;
    _device->suspended = true;
    _device->pause(_device->device);
}

void AudioMixer::Resume() {
    if (!_device || !_device->suspended || !_device->resume) return;
    _device->suspended = false;
    _device->resume(_device->device);
}

void AudioMixer::RenderStep() {
    if (_device && _device->renderSamples) {
        MakeCurrent();
        _device->renderSamples(_device->device, _scratch.data(), kFramesPerStep);
    } else {
        std::fill(_scratch.begin(), _scratch.end(), 0.0f);
    }
    if (!_capturing) return;
    const size_t stepSamples = _scratch.size() * kLoopbackChannels;
    if (_capture.capacity() - _capture.size() < stepSamples)
        _capture.reserve(_capture.capacity() + kCaptureChunkSteps * stepSamples);
    // A stereo device pans a centred source -3 dB to each side; the capture is heard as that.
    constexpr float kCentre = 0.70710678f;
    for (float s : _scratch) {
        const auto v = static_cast<int16_t>(std::lround(std::clamp(s * kCentre, -1.0f, 1.0f) * 32767.0f));
        for (int c = 0; c < kLoopbackChannels; ++c) _capture.push_back(v);
    }
}

}  // namespace engine

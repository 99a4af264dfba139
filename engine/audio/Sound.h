#pragma once
// A sound asset: a short mono clip decoded from its WAV file when content
// loads, so that playing it later reads memory only. The mixer turns it into
// a buffer of the audio device; this stays plain samples.
#include "engine/content/ContentError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Sound {
public:
    // The rates content may use.
    static constexpr int kRates[] = {22050, 44100};

    Sound(int sampleRate, std::vector<int16_t> samples) : _sampleRate(sampleRate), _samples(std::move(samples)) {}

    // Reads and checks the WAV file `ctx` names: 16-bit PCM, mono, 22,050 or 44,100 Hz.
    static std::shared_ptr<const Sound> Load(const AssetContext& ctx);
    // The same checks on bytes already read; throws ContentError naming `path`.
    static std::shared_ptr<const Sound> FromBytes(std::string_view bytes, const std::string& path);

    int GetSampleRate() const { return _sampleRate; }
    const std::vector<int16_t>& GetSamples() const { return _samples; }
    double GetSeconds() const { return static_cast<double>(_samples.size()) / _sampleRate; }

private:
    int _sampleRate;
    std::vector<int16_t> _samples;
};

}  // namespace engine

#pragma once
// Reading and writing WAV files: the RIFF container with 16-bit PCM. Reading
// checks every size against the bytes it has, so that a hostile header is
// refused with a reason instead of read past. Not a general audio codec: no
// compressed formats, no other sample widths.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    // Interleaved frames.
    std::vector<int16_t> samples;
};

// Parses a 16-bit PCM WAV file of any channel count and rate; false with
// what was expected in `error` otherwise.
bool ParseWav(std::string_view bytes, WavData& out, std::string& error);

// The bytes of a 16-bit PCM WAV file holding `samples` (interleaved frames).
std::string EncodeWav(const std::vector<int16_t>& samples, int channels, int sampleRate);

}  // namespace engine

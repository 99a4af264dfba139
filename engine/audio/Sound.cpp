/*
 * Turns WAV bytes into a shared, read-only Sound: Load reads the whole file and hands it to
 * FromBytes, which parses it, then checks channels, rate and sample count in that order and throws
 * ContentError at the first that fails.
 */
#include "engine/audio/Sound.h"

#include "engine/audio/Wav.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace engine {

std::shared_ptr<const Sound> Sound::Load(const AssetContext& ctx) {
    std::ifstream in(ctx.fullPath, std::ios::binary);
    if (!in) ctx.Fail("/", "expected a WAV file, found no readable file");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return FromBytes(bytes.str(), ctx.path);
}

std::shared_ptr<const Sound> Sound::FromBytes(std::string_view bytes, const std::string& path) {
    WavData wav;
    std::string error;
    if (!ParseWav(bytes, wav, error)) throw ContentError(path, "/", error);
    if (wav.channels != 1)
        throw ContentError(path, "/", "expected a mono sound, found " + std::to_string(wav.channels) + " channels");
    // The message below spells the rates out, so a change to kRates must be made there too.
    bool rateOk = false;
    for (int r : kRates) rateOk = rateOk || wav.sampleRate == r;
    if (!rateOk)
        throw ContentError(path, "/",
                           "expected a sample rate of 22050 or 44100 Hz, found " + std::to_string(wav.sampleRate));
    if (wav.samples.empty()) throw ContentError(path, "/", "expected samples in the data chunk, found none");
    return std::make_shared<Sound>(wav.sampleRate, std::move(wav.samples));
}

}  // namespace engine

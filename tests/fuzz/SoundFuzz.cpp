// WAV files through the sound asset's reader: every header field is one a
// hostile file may set to anything, and the reader must stay inside its bytes.
#include "tests/fuzz/FuzzScratch.h"

#include "engine/audio/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto sound =
            engine::Sound::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz/input.wav");
        // Every sample read back must be inside what the file held.
        if (sound->GetSamples().size() * 2 > size) std::abort();
    } catch (const engine::ContentError& e) {
        fuzz::Scratch::Report(e);
    }
    return 0;
}

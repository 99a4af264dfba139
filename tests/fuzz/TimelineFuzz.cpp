// Timeline files with the game's clip types.
#include "tests/fuzz/FuzzScratch.h"

#include "engine/timeline/TimelineAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& scratch = fuzz::Scratch::Get();
    scratch.LoadFresh<engine::TimelineAsset>(scratch.Write("input.json", data, size));
    return 0;
}

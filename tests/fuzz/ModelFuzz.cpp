// glTF models, text or binary, through the model loader.
#include "tests/fuzz/FuzzScratch.h"

#include "engine/animation/ModelAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& scratch = fuzz::Scratch::Get();
    scratch.LoadFresh<engine::ModelAsset>(scratch.Write("input.glb", data, size));
    return 0;
}

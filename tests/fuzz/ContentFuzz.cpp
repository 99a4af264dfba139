// Scene and template files through the registry: parsed and checked against
// every type the game registers, the way the game loads its scene.
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& scratch = fuzz::Scratch::Get();
    const std::string path = "fuzz/input.json";
    try {
        scratch.loader->CheckTemplateText(path, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const engine::ContentError& e) {
        fuzz::Scratch::Report(e);
    }
    return 0;
}

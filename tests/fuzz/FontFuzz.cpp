// TrueType files through the font loader, which bakes every glyph it draws.
#include "tests/fuzz/FuzzScratch.h"

#include "engine/render/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& scratch = fuzz::Scratch::Get();
    scratch.LoadFresh<engine::Font>(scratch.Write("input.ttf", data, size));
    return 0;
}

// TrueType files through the font check and loader: a small bake (the same
// glyph reading as any size, faster) and kerning between a few letters.
#include "tests/fuzz/FuzzScratch.h"

#include "engine/render/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& scratch = fuzz::Scratch::Get();
    const std::string path = scratch.Write("input.ttf", data, size);
    const std::string full = scratch.root + "/" + path;
    try {
        engine::Font::Check(full, path);
    } catch (const engine::ContentError& e) {
        fuzz::Scratch::Report(e);
        return 0;
    }
    // A sound font may still not load: glyphs too large for any atlas.
    auto font = engine::Font::Load(full, 6);
    if (!font) return 0;
    const char letters[] = "AVTWoya.,?";
    for (char a : letters)
        for (char b : letters) font->GetKerning(static_cast<uint8_t>(a), static_cast<uint8_t>(b));
    font->MeasureLine("Poseway \xc3\xa9");
    return 0;
}

#pragma once
// A TrueType font baked into a coverage atlas (stb_truetype) at one pixel
// size, with glyph metrics for laying out text on the overlay and in 3D.
// Basic Latin and Latin-1 only; other code points draw as '?'. Baked atlases
// are kept in the user's cache ($XDG_CACHE_HOME or ~/.cache, poseway/fonts),
// so that only the first start bakes them.
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font {
public:
    struct Glyph {
        glm::vec2 uv0, uv1;  // atlas coordinates (uv0 top-left of the glyph bitmap)
        glm::vec2 size;      // bitmap size in pixels at the baked size
        glm::vec2 offset;    // from the pen position on the baseline to the bitmap's top-left (y down)
        float advance = 0;   // pen advance in pixels
    };

    // A font file's bytes and their hash, read once and shared by every size baked from it.
    struct File {
        std::vector<uint8_t> bytes;
        uint64_t hash = 0;
    };
    // Null when the file cannot be read or is not a font the glyph reader can read safely.
    static std::shared_ptr<const File> Read(const std::string& path);

    // Returns null when the file cannot be read or is not a font.
    static std::shared_ptr<Font> Load(const std::string& path, float pixelHeight);
    static std::shared_ptr<Font> Load(std::shared_ptr<const File> file, float pixelHeight);
    // Throws ContentError naming `name` when the file at `path` is missing or
    // not a TrueType font that the glyph reader can read safely.
    static void Check(const std::string& path, const std::string& name);
    // As Check, giving the checked file for Load.
    static std::shared_ptr<const File> ReadChecked(const std::string& path, const std::string& name);

    float GetPixelHeight() const { return _pixelHeight; }
    float GetAscent() const { return _ascent; }
    float GetDescent() const { return _descent; }  // negative
    float GetLineHeight() const { return _lineHeight; }
    const Glyph& GetGlyph(uint32_t codepoint) const;
    float GetKerning(uint32_t a, uint32_t b) const;
    // Width in pixels of one line at the baked size.
    float MeasureLine(std::string_view utf8) const;
    const std::shared_ptr<Texture>& GetAtlas() const { return _atlas; }

    // Decodes UTF-8 into code points (invalid bytes become '?').
    static std::u32string Decode(std::string_view utf8);

private:
    static std::shared_ptr<Font> Bake(const std::shared_ptr<const File>& file, float pixelHeight);
    bool ReadAtlas(const std::string& path, uint64_t fontHash);
    void WriteAtlas(const std::string& path, uint64_t fontHash) const;

    float _pixelHeight = 0, _ascent = 0, _descent = 0, _lineHeight = 0;
    Glyph _glyphs[256 - 32];
    std::shared_ptr<Texture> _atlas;
    std::shared_ptr<const File> _file;  // the glyph outlines kerning reads
    std::shared_ptr<void> _info;        // stbtt_fontinfo
    float _scale = 1;
};

}  // namespace engine

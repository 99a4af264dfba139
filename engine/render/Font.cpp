#include "engine/render/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace engine {
namespace {

constexpr uint32_t kFirst = 32;
constexpr uint32_t kCount = 256 - 32;

bool InRange(uint32_t cp) { return cp >= kFirst && cp < kFirst + kCount; }

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    auto size = static_cast<std::streamoff>(in.tellg());
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Eight bytes a step: every start hashes each font it bakes a size of.
uint64_t HashBytes(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

// A baked atlas beside its font, so that later starts skip the baking: the
// font's hash and the pixel size say whether it is still the font's.
struct AtlasHeader {
    char magic[8];
    uint64_t fontHash;
    float pixelHeight, ascent, descent, lineHeight, scale;
    int32_t side;
};
constexpr char kAtlasMagic[8] = {'P', 'W', 'A', 'T', 'L', 'A', 'S', '1'};

// In the user's cache, as Mesa keeps its shaders, and never among the content:
// recordings hash the content and development runs watch it. Named by the
// font's own bytes, so that two fonts never share an atlas. Empty: no cache.
std::string AtlasPath(uint64_t fontHash, float pixelHeight) {
    namespace fs = std::filesystem;
    fs::path dir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        dir = fs::path(xdg) / "poseway" / "fonts";
    else if (const char* home = std::getenv("HOME"); home && *home)
        dir = fs::path(home) / ".cache" / "poseway" / "fonts";
    else
        return {};
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return {};
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%d.atlas", static_cast<unsigned long long>(fontHash),
                  static_cast<int>(pixelHeight * 100));
    return (dir / name).string();
}

}  // namespace

bool Font::ReadAtlas(const std::string& path, uint64_t fontHash) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes) || bytes.size() < sizeof(AtlasHeader) + sizeof(_glyphs)) return false;
    AtlasHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kAtlasMagic, 8) != 0 || h.fontHash != fontHash || h.pixelHeight != _pixelHeight ||
        h.side <= 0 || h.side > 4096)
        return false;
    size_t pixels = static_cast<size_t>(h.side) * h.side;
    if (bytes.size() != sizeof h + sizeof(_glyphs) + pixels) return false;
    std::memcpy(_glyphs, bytes.data() + sizeof h, sizeof(_glyphs));
    _ascent = h.ascent;
    _descent = h.descent;
    _lineHeight = h.lineHeight;
    _scale = h.scale;
    const uint8_t* p = bytes.data() + sizeof h + sizeof(_glyphs);
    _atlas = std::make_shared<Texture>(h.side, h.side, Texture::Format::R8, std::vector<uint8_t>(p, p + pixels));
    return true;
}

// Best effort: a read-only content folder just bakes every time.
void Font::WriteAtlas(const std::string& path, uint64_t fontHash) const {
    AtlasHeader h{};
    std::memcpy(h.magic, kAtlasMagic, 8);
    h.fontHash = fontHash;
    h.pixelHeight = _pixelHeight;
    h.ascent = _ascent;
    h.descent = _descent;
    h.lineHeight = _lineHeight;
    h.scale = _scale;
    h.side = _atlas->GetWidth();
    // Written aside and renamed, so that a reader never sees half a file.
    std::string temp = path + ".tmp" + std::to_string(reinterpret_cast<uintptr_t>(this));
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(_glyphs), sizeof(_glyphs));
        out.write(reinterpret_cast<const char*>(_atlas->GetPixels().data()),
                  static_cast<std::streamsize>(_atlas->GetPixels().size()));
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) std::remove(temp.c_str());
}

std::shared_ptr<Font> Font::Load(const std::string& path, float pixelHeight) {
    if (pixelHeight <= 0) return nullptr;
    std::vector<uint8_t> data;
    if (!ReadFile(path, data) || data.size() < 12) return nullptr;

    auto font = std::make_shared<Font>();
    uint64_t hash = HashBytes(data);
    font->_fontData = std::move(data);
    auto info = std::make_shared<stbtt_fontinfo>();
    const unsigned char* bytes = font->_fontData.data();
    int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(info.get(), bytes, offset)) return nullptr;
    font->_pixelHeight = pixelHeight;
    std::string atlasPath = AtlasPath(hash, pixelHeight);
    if (!atlasPath.empty() && font->ReadAtlas(atlasPath, hash)) {
        font->_info = std::move(info);
        return font;
    }

    // Grow the atlas until every glyph fits; padding keeps linear filtering from bleeding.
    std::vector<stbtt_packedchar> packed(kCount);
    std::vector<uint8_t> pixels;
    int side = 128;
    for (;; side *= 2) {
        if (side > 4096) return nullptr;
        pixels.assign(static_cast<size_t>(side) * side, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 2, nullptr)) return nullptr;
        int ok = stbtt_PackFontRange(&pc, bytes, 0, pixelHeight, kFirst, kCount, packed.data());
        stbtt_PackEnd(&pc);
        if (ok) break;
    }

    float scale = stbtt_ScaleForPixelHeight(info.get(), pixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(info.get(), &ascent, &descent, &lineGap);
    font->_pixelHeight = pixelHeight;
    font->_scale = scale;
    font->_ascent = ascent * scale;
    font->_descent = descent * scale;
    font->_lineHeight = (ascent - descent + lineGap) * scale;

    float inv = 1.0f / static_cast<float>(side);
    for (uint32_t i = 0; i < kCount; ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph& g = font->_glyphs[i];
        g.uv0 = {p.x0 * inv, p.y0 * inv};
        g.uv1 = {p.x1 * inv, p.y1 * inv};
        g.size = {p.xoff2 - p.xoff, p.yoff2 - p.yoff};
        g.offset = {p.xoff, p.yoff};
        g.advance = p.xadvance;
    }
    font->_atlas = std::make_shared<Texture>(side, side, Texture::Format::R8, std::move(pixels));
    font->_info = std::move(info);
    if (!atlasPath.empty()) font->WriteAtlas(atlasPath, hash);
    return font;
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint) const {
    if (!InRange(codepoint)) codepoint = '?';
    return _glyphs[codepoint - kFirst];
}

float Font::GetKerning(uint32_t a, uint32_t b) const {
    if (!_info || !InRange(a) || !InRange(b)) return 0;
    auto* info = static_cast<const stbtt_fontinfo*>(_info.get());
    return stbtt_GetCodepointKernAdvance(info, static_cast<int>(a), static_cast<int>(b)) * _scale;
}

float Font::MeasureLine(std::string_view utf8) const {
    std::u32string text = Decode(utf8);
    float width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') break;
        width += GetGlyph(text[i]).advance;
        if (i + 1 < text.size()) width += GetKerning(text[i], text[i + 1]);
    }
    return width;
}

std::u32string Font::Decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto c = static_cast<uint8_t>(utf8[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= utf8.size())) {
            out.push_back('?');
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<uint8_t>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms and surrogates are not characters.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!valid || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace engine

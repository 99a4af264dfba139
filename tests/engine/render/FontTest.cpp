/*
 * Checks Font from decoding UTF-8 to baking glyphs into an atlas, measuring text and keeping the
 * atlas on disk. Most tests load a real font from the test content directory and look at the
 * result through its glyphs and atlas pixels. The last two point XDG_CACHE_HOME at a directory of
 * their own, so that they control which kept atlases exist.
 */
#include "tests/engine/render/RenderFixture.h"

#include "engine/render/Font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;

namespace {

std::string FontPath() { return std::string(POSEWAY_TEST_CONTENT_DIR) + "/fonts/DejaVuSans.ttf"; }

struct DecodeCase {
    const char* name;
    std::string utf8;
    std::u32string expected;
};
// GoogleTest finds this by argument type and prints the case's name in messages instead of the raw
// strings.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class FontDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

}  // namespace

// Each byte that cannot be decoded becomes one question mark, and decoding goes on with the next:
// the three bytes of the surrogate give three, the lone lead byte at the end of the truncated text
// gives one.
TEST_P(FontDecodeTest, DecodesUtf8AndReplacesBadBytes) {
    EXPECT_EQ(Font::Decode(GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontDecodeTest,
                         ::testing::Values(DecodeCase{"Ascii", "+ 100 coin", U"+ 100 coin"},
                                           DecodeCase{"TwoBytes", "caf\xC3\xA9", U"caf\u00E9"},
                                           DecodeCase{"ThreeBytes", "\xE2\x82\xAC!", U"\u20AC!"},
                                           DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                                           DecodeCase{"StrayContinuation", "a\x80z", U"a?z"},
                                           DecodeCase{"Truncated", "ab\xC3", U"ab?"},
                                           DecodeCase{"Overlong", "\xC0\xAF", U"??"},
                                           DecodeCase{"Surrogate", "\xED\xA0\x80", U"???"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontTest, BakesEveryLatinGlyphIntoItsAtlas) {
    auto font = Font::Load(FontPath(), 32);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetPixelHeight(), 32);
    EXPECT_GT(font->GetAscent(), 0);
    EXPECT_LT(font->GetDescent(), 0);
    // The descent is negative, so subtracting it adds the part below the baseline.
    EXPECT_GE(font->GetLineHeight(), font->GetAscent() - font->GetDescent());
    const auto& atlas = font->GetAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetFormat(), Texture::Format::R8);
    // R8 holds one byte per pixel, so the size is simply width times height.
    ASSERT_EQ(atlas->GetPixels().size(), static_cast<size_t>(atlas->GetWidth()) * atlas->GetHeight());

    // Every glyph with ink has some coverage inside its own atlas rectangle.
    for (uint32_t cp : {U'A', U'g', U'0', U'+', U'\u00E9', U'\u00FF'}) {
        const Font::Glyph& g = font->GetGlyph(cp);
        ASSERT_GT(g.size.x, 0) << static_cast<char>(cp);
        EXPECT_GT(g.advance, 0);
        // The texture coordinates are fractions of the atlas; multiplied by its size they give the
        // glyph's pixel rectangle, with x1 and y1 exclusive.
        int x0 = static_cast<int>(g.uv0.x * atlas->GetWidth()), x1 = static_cast<int>(g.uv1.x * atlas->GetWidth());
        int y0 = static_cast<int>(g.uv0.y * atlas->GetHeight()), y1 = static_cast<int>(g.uv1.y * atlas->GetHeight());
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink += atlas->GetPixels()[static_cast<size_t>(y) * atlas->GetWidth() + x] > 128;
        EXPECT_GT(ink, 0) << static_cast<char>(cp);
    }
    // Glyphs hang from the baseline: 'A' rises above it, 'g' reaches below it.
    EXPECT_LT(font->GetGlyph('A').offset.y, 0);
    // y grows downwards from the baseline, so the offset is the glyph's top edge and offset plus
    // size its bottom edge.
    EXPECT_GT(font->GetGlyph('g').offset.y + font->GetGlyph('g').size.y, 0);
}

TEST(FontTest, CodePointsOutsideLatin1DrawAsQuestionMarks) {
    auto font = Font::Load(FontPath(), 24);
    ASSERT_NE(font, nullptr);
    // Addresses are compared: characters without a glyph of their own share the very entry of the
    // question mark.
    EXPECT_EQ(&font->GetGlyph(0x4E00), &font->GetGlyph('?'));
    EXPECT_EQ(&font->GetGlyph('\t'), &font->GetGlyph('?'));
    // Guards against a font in which each lookup ends at the question mark, which would pass the
    // checks above.
    EXPECT_NE(&font->GetGlyph('A'), &font->GetGlyph('?'));
}

TEST(FontTest, MeasuresOneLineAtTheBakedSize) {
    auto small = Font::Load(FontPath(), 20), big = Font::Load(FontPath(), 40);
    ASSERT_TRUE(small && big);
    EXPECT_LT(small->MeasureLine("iiii"), small->MeasureLine("WWWW"));
    // Twice the pixel height should give twice the width; two pixels of slack allow for
    // differences between the two bakes.
    EXPECT_NEAR(big->MeasureLine("Level 12"), 2 * small->MeasureLine("Level 12"), 2.0f);
    // Measuring stops at the line break, so the longer second line adds nothing.
    EXPECT_FLOAT_EQ(small->MeasureLine("ab\ncdefgh"), small->MeasureLine("ab"));
    EXPECT_EQ(small->MeasureLine(""), 0);
}

TEST(FontTest, RefusesMissingFilesAndFilesThatAreNoFont) {
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", 32), nullptr);
    std::string junk = ::testing::TempDir() + "/junk.ttf";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before Load reads it.
    std::ofstream(junk) << "this is not a TrueType font, just some text that is long enough";
    EXPECT_EQ(Font::Load(junk, 32), nullptr);
    EXPECT_EQ(Font::Load(FontPath(), 0), nullptr);
}

// The second load reads the atlas the first one kept in the cache; a broken
// atlas is baked anew; nothing is written beside the font.
TEST(FontTest, KeptAtlasGivesTheSameFontAndABrokenOneIsBakedAgain) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "font-atlas";
    // Clears what an earlier run left, as the atlas counts below start from an empty cache.
    fs::remove_all(dir);
    fs::create_directories(dir / "fonts");
    render_test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    fs::copy_file(FontPath(), dir / "fonts" / "a.ttf");
    fs::copy_file(std::string(POSEWAY_TEST_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf", dir / "fonts" / "b.ttf");
    // Lists the atlases kept so far. The iterator throws if the cache directory does not exist, so
    // this is called only after a first Load has made it.
    auto atlases = [&] {
        std::vector<fs::path> out;
        for (auto& e : fs::recursive_directory_iterator(dir / "cache"))
            if (e.path().extension() == ".atlas") out.push_back(e.path());
        return out;
    };
    // Compares pixels, line height, the position and advance of the glyphs from 32 to 255, and one
    // kerning pair.
    auto same = [](const Font& x, const Font& y) {
        if (x.GetAtlas()->GetPixels() != y.GetAtlas()->GetPixels() || x.GetLineHeight() != y.GetLineHeight())
            return false;
        for (uint32_t c = 32; c < 256; ++c)
            if (x.GetGlyph(c).uv0 != y.GetGlyph(c).uv0 || x.GetGlyph(c).advance != y.GetGlyph(c).advance) return false;
        return x.GetKerning('A', 'V') == y.GetKerning('A', 'V');
    };

    auto baked = Font::Load((dir / "fonts" / "a.ttf").string(), 40);
    ASSERT_NE(baked, nullptr);
    ASSERT_EQ(atlases().size(), 1u);
    auto again = Font::Load((dir / "fonts" / "a.ttf").string(), 40);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(same(*baked, *again));
    // Still one file: the second load added no atlas.
    EXPECT_EQ(atlases().size(), 1u);

    // Another font and another size are atlases of their own.
    auto bold = Font::Load((dir / "fonts" / "b.ttf").string(), 40);
    ASSERT_NE(bold, nullptr);
    EXPECT_FALSE(same(*bold, *baked));
    ASSERT_NE(Font::Load((dir / "fonts" / "a.ttf").string(), 20), nullptr);
    // One each for a.ttf at 40, b.ttf at 40 and a.ttf at 20.
    EXPECT_EQ(atlases().size(), 3u);

    // Cut short, they are baked anew.
    for (auto& p : atlases()) fs::resize_file(p, 100);
    auto cut = Font::Load((dir / "fonts" / "a.ttf").string(), 40);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(same(*cut, *baked));
    size_t besideTheFonts = 0;
    for (auto& e : fs::directory_iterator(dir / "fonts")) besideTheFonts += e.path().extension() != ".ttf";
    EXPECT_EQ(besideTheFonts, 0u);
}

// Once uploaded the atlas lives on the GPU only; an upload after a lost context gets the same pixels back.
TEST(FontTest, AtlasLetGoAfterUploadIsMadeAgainTheSame) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "font-remake";
    fs::remove_all(dir);
    render_test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    auto font = Font::Load(FontPath(), 36);
    ASSERT_NE(font, nullptr);
    const Texture& atlas = *font->GetAtlas();
    // A copy, not a reference, because the texture's own pixels are emptied below.
    const std::vector<uint8_t> baked = atlas.GetPixels();
    ASSERT_FALSE(baked.empty());

    atlas.LetPixelsGo();
    EXPECT_TRUE(atlas.GetPixels().empty());
    EXPECT_TRUE(atlas.GetPixelsToUpload() == baked);  // read back from the kept atlas
    // With the kept atlas gone, the pixels can only come from baking the font again.
    fs::remove_all(dir / "cache");
    atlas.LetPixelsGo();
    EXPECT_TRUE(atlas.GetPixelsToUpload() == baked);  // baked again

    // Pixels that were edited have nothing to be made again from, so they stay.
    Texture edited(1, 1, Texture::Format::R8, {7});
    edited.SetRemake([] { return std::vector<uint8_t>{9}; });
    edited.EditPixels()[0] = 8;
    edited.LetPixelsGo();
    EXPECT_EQ(edited.GetPixels(), std::vector<uint8_t>{8});
}

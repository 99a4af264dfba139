#include "tests/engine/ui/UiTestWorld.h"

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/OverlayWalk.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextShaper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;
using uitest::UiTestWorld;

namespace {

// The font cache tests that draw or measure need both files installed at these paths.
const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The colour of each quad in draw order.
std::vector<glm::vec4> QuadColors(const DrawList2D& list) {
    std::vector<glm::vec4> out;
    // Reads only the first vertex of each group of four, so it relies on a quad having one colour
    // throughout.
    for (size_t i = 0; i < list.vertices.size(); i += 4) out.push_back(list.vertices[i].color);
    return out;
}

Image& Colored(Node& n, glm::vec4 c) {
    // The image is used without a null check, so the node must already have one. Returning it lets
    // the caller go on to disable the image or its node in the same statement.
    auto& img = *n.GetComponent<Image>();
    img.color = c;
    return img;
}

TEST(OverlayTest, DrawsParentsBeforeChildrenCanvasesBySortOrderWithGroupAlpha) {
    UiTestWorld ui;
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1);
    // Later in the scene than the main canvas, but drawn first by its sort order.
    Node& back = ui.world.CreateNode("Back");
    back.AddComponent<Canvas>().sortOrder = -1;
    Colored(ui.AddImage(back, "Red", {0, 0}, {10, 10}), red);

    Node& parent = ui.AddImage(*ui.canvasNode, "Green", {100, 200}, {300, 400});
    Colored(parent, green);
    // The group fades its own node's image as well as the children: green and blue both go from
    // alpha 1 to 0.5, while white, outside the group, keeps 1.
    parent.AddComponent<CanvasGroup>().alpha = 0.5f;
    Colored(ui.AddImage(parent, "Blue", {0, 0}, {10, 10}), blue);
    // This image, the disabled one and the fully transparent one further down must leave no quad
    // at all, so four of the seven images are drawn.
    Colored(ui.AddImage(parent, "Inactive", {0, 0}, {10, 10}), red).GetNode().SetActive(false);
    Colored(ui.AddImage(parent, "Disabled", {0, 0}, {10, 10}), red).SetEnabled(false);
    Colored(ui.AddImage(*ui.canvasNode, "White", {0, 0}, {10, 10}), white);
    Colored(ui.AddImage(*ui.canvasNode, "Clear", {0, 0}, {10, 10}), {1, 1, 1, 0});

    ui.Frame();
    const DrawList2D& list = ui.GetOverlay().GetDrawList();
    EXPECT_EQ(QuadColors(list), (std::vector<glm::vec4>{red, {0, 1, 0, 0.5f}, {0, 0, 1, 0.5f}, white}));
    ASSERT_EQ(list.batches.size(), 1u) << "solid quads share one batch";
    // Two triangles per quad make six indices, 24 in all, although the quads come from two
    // canvases.
    EXPECT_EQ(list.batches[0].indexCount, 4u * 6);
    // Quad corners: bottom-left, bottom-right, top-right, top-left.
    EXPECT_EQ(list.vertices[4].position, glm::vec2(100, 200));
    // Vertices 4 to 7 belong to the second quad, the green one: corner (100, 200) plus size (300,
    // 400) gives (400, 600).
    EXPECT_EQ(list.vertices[5].position, glm::vec2(400, 200));
    EXPECT_EQ(list.vertices[6].position, glm::vec2(400, 600));
    EXPECT_EQ(list.vertices[7].position, glm::vec2(100, 600));

    // The next frame reflects what changed.
    parent.SetActive(false);
    // Switching off the green node takes its blue child along.
    ui.Frame();
    EXPECT_EQ(QuadColors(ui.GetOverlay().GetDrawList()), (std::vector<glm::vec4>{red, white}));
}

TEST(OverlayTest, CanvasesOfEqualSortOrderKeepSceneOrderFrameAfterFrame) {
    UiTestWorld ui;
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    auto canvas = [&](const char* name, int order, glm::vec4 c) -> Canvas& {
        Node& n = ui.world.CreateNode(name);
        auto& canvas = n.AddComponent<Canvas>();
        canvas.sortOrder = order;
        Colored(ui.AddImage(n, name, {0, 0}, {10, 10}), c);
        return canvas;
    };
    Canvas& a = canvas("A", 1, red);
    Canvas& b = canvas("B", 2, green);
    Canvas& c = canvas("C", 1, blue);
    struct Case {
        int a, b, c;
        std::vector<glm::vec4> drawn;
    };
    const Case cases[] = {
        {1, 2, 1, {red, blue, green}}, {1, -1, 1, {green, red, blue}}, {3, 3, 3, {red, green, blue}},
        {2, 1, 0, {blue, green, red}}, {0, 0, -1, {blue, red, green}},
    };
    for (const auto& k : cases) {
        a.sortOrder = k.a;
        b.sortOrder = k.b;
        c.sortOrder = k.c;
        ui.Frame();
        EXPECT_EQ(QuadColors(ui.GetOverlay().GetDrawList()), k.drawn) << k.a << " " << k.b << " " << k.c;
    }
}

// The walk starts from a kept list of canvases: however they were enabled, moved or destroyed,
// those of one sort order go in scene order, and a nested one only while none above it is on.
TEST(OverlayTest, CanvasesStayInSceneOrderAsTheyChange) {
    for (bool listFirst : {false, true}) {
        UiTestWorld ui;
        auto drawn = [&] {
            std::vector<OverlayItem> items;
            OverlayWalk().Collect(ui.world, items);
            std::string names;
            for (auto& item : items) names += item.graphic->GetNode().GetName();
            return names;
        };
        // The list taken in at once from the scene, or kept from before the canvases came.
        if (listFirst) {
            EXPECT_EQ(drawn(), "");
        }
        auto canvas = [&](const char* name, Node* parent) -> Canvas& {
            Node& n = ui.world.CreateNode(name, parent);
            auto& c = n.AddComponent<Canvas>();
            ui.AddImage(n, name, {0, 0}, {10, 10});
            return c;
        };
        Canvas& a = canvas("A", nullptr);
        Canvas& b = canvas("B", nullptr);
        Node& holder = ui.world.CreateNode("Holder");
        canvas("C", &holder);
        canvas("D", &a.GetNode());
        struct Step {
            const char* what;
            std::function<void()> change;
            const char* drawn;
        };
        const Step steps[] = {
            {"as built", [] {}, "ADBC"},
            {"A off: D on its own", [&] { a.SetEnabled(false); }, "DBC"},
            {"B off", [&] { b.SetEnabled(false); }, "DC"},
            {"A on again", [&] { a.SetEnabled(true); }, "ADC"},
            {"B on again, last enabled", [&] { b.SetEnabled(true); }, "ADBC"},
            {"A moved after C", [&] { a.GetNode().SetParent(&holder); }, "BCAD"},
            {"holder inactive", [&] { holder.SetActive(false); }, "B"},
            {"holder active", [&] { holder.SetActive(true); }, "BCAD"},
            {"B destroyed", [&] { ui.world.DestroyImmediate(b.GetNode()); }, "CAD"},
            {"E made", [&] { canvas("E", nullptr); }, "CADE"},
            {"A's canvas destroyed", [&] { ui.world.DestroyImmediate(a); }, "CDE"},
        };
        for (const auto& step : steps) {
            step.change();
            EXPECT_EQ(drawn(), step.drawn) << step.what << (listFirst ? ", list kept from the start" : "");
        }
    }
}

TEST(OverlayTest, ButtonTintsItsTargetGraphic) {
    UiTestWorld ui;
    Node& node = ui.AddImage(*ui.canvasNode, "Button", {0, 0}, {200, 200});
    auto& button = node.AddComponent<Button>();
    button.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button.disabledColor = {1, 1, 1, 0.25f};
    // Runs a frame first, so input injected just before a call is delivered and already shows in
    // the colour returned. The vector's at() throws if nothing was drawn.
    auto color = [&] {
        ui.Frame();
        return QuadColors(ui.GetOverlay().GetDrawList()).at(0);
    };
    EXPECT_EQ(color(), glm::vec4(1));
    ui.Events().InjectPointerDown(0, {100, 100});
    EXPECT_EQ(color(), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    ui.Events().InjectPointerUp(0, {100, 100});
    EXPECT_EQ(color(), glm::vec4(1));
    button.SetInteractable(false);
    EXPECT_EQ(color(), glm::vec4(1, 1, 1, 0.25f));

    // With another target, that one is tinted and the button's own image is not.
    Node& label = ui.AddImage(node, "Label", {0, 0}, {50, 50});
    // The button is still not interactable, so the disabled tint moves to the label at once and
    // the button's own image returns to white. The parent is drawn first, hence the order of the
    // colours.
    button.SetTargetGraphic(label.GetComponent<Image>());
    ui.Frame();
    auto colors = QuadColors(ui.GetOverlay().GetDrawList());
    EXPECT_EQ(colors, (std::vector<glm::vec4>{glm::vec4(1), {1, 1, 1, 0.25f}}));
}

// Glyphs of a monospaced stand-in: one quad per line from the descent to the ascent.
class FixedShaper : public ITextShaper {
public:
    std::vector<int> sizesAsked;
    TextMetrics GetMetrics(int px, bool) override {
        sizesAsked.push_back(px);
        return {0.8f * px, -0.2f * px, 1.2f * px};
    }
    float MeasureLine(std::string_view s, int px, bool) override { return 0.5f * px * s.size(); }
    void AddLine(DrawList2D& list, std::string_view s, int px, bool, const glm::vec2& pen, const glm::vec2& scale,
                 const glm::vec4& color) override {
        glm::vec2 mn(pen.x, pen.y - 0.2f * px * scale.y),
            mx(pen.x + MeasureLine(s, px, false) * scale.x, pen.y + 0.8f * px * scale.y);
        const glm::vec2 corners[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
        const glm::vec2 uvs[4] = {};
        list.AddQuad(DrawBatch2D::Kind::Text, nullptr, corners, uvs, color);
    }
};

// lineMins has one entry per line of text, top line first, and so also sets how many quads are
// expected.
struct AlignCase {
    const char* name;
    TextAnchor alignment;
    std::string text;
    float nodeScale;
    std::vector<glm::vec2> lineMins;  // bottom-left of each line's quad, screen pixels
};
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class TextAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignTest, LinesSitInTheirRectangle) {
    const AlignCase& c = GetParam();
    UiTestWorld ui(540, 960);  // canvas scale 0.5
    auto shaper = std::make_unique<FixedShaper>();
    FixedShaper& fixed = *shaper;
    ui.GetOverlay().SetTextShaper(std::move(shaper));
    // On screen (50, 50) to (250, 150).
    Node& node = ui.AddRect(*ui.canvasNode, "Label", {100, 100}, {400, 200});
    node.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    node.GetComponent<RectTransform>()->anchoredPosition = {300, 200};
    node.SetLocalScale({c.nodeScale, c.nodeScale, 1});
    auto& text = node.AddComponent<Text>();
    text.SetText(c.text);
    text.fontSize = 40;
    text.alignment = c.alignment;

    ui.Frame();
    const DrawList2D& list = ui.GetOverlay().GetDrawList();
    ASSERT_EQ(list.vertices.size(), 4 * c.lineMins.size());
    for (size_t i = 0; i < c.lineMins.size(); ++i) {
        EXPECT_NEAR(list.vertices[4 * i].position.x, c.lineMins[i].x, 1e-3) << "line " << i;
        EXPECT_NEAR(list.vertices[4 * i].position.y, c.lineMins[i].y, 1e-3) << "line " << i;
    }
    for (int px : fixed.sizesAsked)
        EXPECT_EQ(px, 20) << "baked at font size times canvas scale, whatever the node scale";
}

// Font pixels at 20: advance 10, ascent 16, descent -4, line height 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextAlignTest,
    ::testing::Values(AlignCase{"UpperLeft", TextAnchor::UpperLeft, "abcd", 1, {{50, 130}}},
                      AlignCase{"MiddleCenter", TextAnchor::MiddleCenter, "abcd", 1, {{130, 90}}},
                      AlignCase{"LowerRight", TextAnchor::LowerRight, "abcd", 1, {{210, 50}}},
                      AlignCase{"TwoLinesUpperRight", TextAnchor::UpperRight, "ab\ncdef", 1, {{230, 130}, {210, 106}}},
                      // Box (-50, 0) to (350, 200); quads twice as large.
                      AlignCase{"ScaledMiddleLeft", TextAnchor::MiddleLeft, "abcd", 2, {{-50, 80}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
    const char* name;
    std::string text;
    float nodeScale;
    bool withinPlate;  // the plate is a smaller sibling rectangle, not the label's own
    bool shrinks;
    float plateShift = 0;  // canvas units the plate lies right of the label's middle
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TextFitTest : public ::testing::TestWithParam<FitCase> {};

// The stand-in's lines are exactly as wide as measured, and a line's quad spans descent to ascent.
TEST_P(TextFitTest, ShrinksWholeToStayInsideItsPlate) {
    const FitCase& c = GetParam();
    UiTestWorld ui(540, 960);  // canvas scale 0.5
    ui.GetOverlay().SetTextShaper(std::make_unique<FixedShaper>());
    // On screen (50, 50) to (250, 150); the plate (100, 75) to (200, 125).
    Node& node = ui.AddRect(*ui.canvasNode, "Label", {100, 100}, {400, 200});
    Node& plate = ui.AddRect(*ui.canvasNode, "Plate", {200 + c.plateShift, 150}, {200, 100});
    node.SetLocalScale({c.nodeScale, c.nodeScale, 1});
    auto& text = node.AddComponent<Text>();
    text.SetText(c.text);
    text.fontSize = 40;
    if (c.withinPlate) text.fitWithin = Ref<RectTransform>(plate.GetComponent<RectTransform>());

    ui.Frame();
    const DrawList2D& list = ui.GetOverlay().GetDrawList();
    ASSERT_FALSE(list.vertices.empty());
    glm::vec2 mn(1e9f), mx(-1e9f);
    for (auto& v : list.vertices) {
        mn = glm::min(mn, v.position);
        mx = glm::max(mx, v.position);
    }
    Rect room = c.withinPlate ? plate.GetComponent<RectTransform>()->GetScreenRect()
                              : node.GetComponent<RectTransform>()->GetScreenRect();
    EXPECT_GE(mn.x, room.x);
    EXPECT_LE(mx.x, room.GetMax().x);
    EXPECT_GE(mn.y, room.y);
    EXPECT_LE(mx.y, room.GetMax().y);
    // A letter is 10 wide at 20 font pixels, times the node's scale.
    float firstLine = list.vertices[1].position.x - list.vertices[0].position.x;
    float unshrunk = 10.0f * c.nodeScale * static_cast<float>(c.text.substr(0, c.text.find('\n')).size());
    if (!c.shrinks) {
        EXPECT_FLOAT_EQ(firstLine, unshrunk);
    } else {
        EXPECT_LT(firstLine, unshrunk);
        // No smaller than it must be: the block all but fills the plate one way.
        EXPECT_GT(std::max((mx.x - mn.x) / room.width, (mx.y - mn.y) / room.height), 0.85f);
    }
}

// Unshrunk, "abcd" is 40 x 20 on screen in a 200 x 100 box.
INSTANTIATE_TEST_SUITE_P(Cases, TextFitTest,
                         ::testing::Values(FitCase{"FitsAsItIs", "abcd", 1, false, false},
                                           // 30 letters, 300 wide.
                                           FitCase{"TooWideForItsBox", std::string(30, 'w'), 1, false, true},
                                           // Five lines of 24 (and ascent): 116 tall.
                                           FitCase{"TooTallForItsBox", "a\nb\nc\nd\ne", 1, false, true},
                                           // Scaled three times: the box grows with it, the plate does not.
                                           FitCase{"ScaledPastItsPlate", "abcdefgh", 3, true, true},
                                           FitCase{"InsideItsPlateAsItIs", "ab", 1, true, false},
                                           // Its middle on the plate's left edge: moved in, not shrunk.
                                           FitCase{"PokingOutOfItsPlate", "ab", 1, true, false, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontCacheTest, BakesOneFontPerSizeAndWeight) {
    FontCache cache(kRegularFont, kBoldFont);
    auto regular = cache.GetFont(20, false);
    ASSERT_NE(regular, nullptr);
    // The same pointer again means the font was reused, not baked a second time. Size 21 gets its
    // own font, so close sizes are not merged.
    EXPECT_EQ(cache.GetFont(20, false), regular);
    EXPECT_NE(cache.GetFont(21, false), regular);
    EXPECT_NE(cache.GetFont(20, true), regular);
    EXPECT_GT(cache.MeasureLine("Level 10", 20, false), cache.MeasureLine("Level 1", 20, false));
    EXPECT_GT(cache.MeasureLine("Level 1", 40, false), cache.MeasureLine("Level 1", 20, false));
}

// The faces handed in were read and checked at the start: used while their owner keeps them,
// not kept by the cache itself, so that a face nothing draws is let go.
TEST(FontCacheTest, UsesTheFacesHandedInWithoutKeepingThem) {
    auto regular = Font::Read(kRegularFont), bold = Font::Read(kBoldFont);
    ASSERT_TRUE(regular && bold);
    std::weak_ptr<const Font::File> regularSeen = regular;
    FontCache cache(kRegularFont, kBoldFont, std::move(regular), bold);
    EXPECT_TRUE(regularSeen.expired());
    auto font = cache.GetFont(20, true);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(bold.use_count(), 1);                // the font reads the face handed in, not a second copy
    EXPECT_NE(cache.GetFont(20, false), nullptr);  // read again when first drawn
}

TEST(FontCacheTest, MissingFontDrawsNothingAndWarnsOnce) {
    // Created before the cache, so that a warning logged at any point in the cache's life is
    // captured.
    LogCapture log;
    FontCache cache("/nonexistent/font.ttf", "/nonexistent/bold.ttf");
    EXPECT_EQ(cache.GetFont(20, false), nullptr);
    EXPECT_EQ(cache.GetFont(30, false), nullptr);
    DrawList2D list;
    // Third use of the missing font, after two sizes above: it must return without adding a quad
    // and without a second warning.
    cache.AddLine(list, "x", 20, false, {0, 0}, {1, 1}, glm::vec4(1));
    EXPECT_TRUE(list.vertices.empty());
    int warnings = 0;
    for (auto& line : log.Lines()) warnings += line.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 1);
}

TEST(FontCacheTest, TextLabelDrawsGlyphsFromTheAtlasInsideItsBox) {
    UiTestWorld ui(540, 960);
    ui.GetOverlay().SetTextShaper(std::make_unique<FontCache>(kRegularFont, kBoldFont));
    Node& node = ui.AddRect(*ui.canvasNode, "Title", {0, 800}, {1080, 200});  // screen y 400 to 500
    auto& text = node.AddComponent<Text>();
    text.SetText("Level 1");
    // At canvas scale 0.5 this becomes 40 pixels on screen, the size asked of the cache below.
    text.fontSize = 80;

    ui.Frame();
    const DrawList2D& list = ui.GetOverlay().GetDrawList();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].kind, DrawBatch2D::Kind::Text);
    // The cast is valid only because this test installed a FontCache as the shaper above.
    auto* cache = static_cast<FontCache*>(ui.GetOverlay().GetTextShaper());
    EXPECT_EQ(list.batches[0].texture, cache->GetFont(40, false)->GetAtlas());
    EXPECT_EQ(list.vertices.size(), 6u * 4) << "one quad per visible glyph, none for the space";
    // Starts with the bounds inside out, so the first vertex replaces both.
    glm::vec2 mn(1e9f), mx(-1e9f);
    for (auto& v : list.vertices) {
        mn = glm::min(mn, v.position);
        mx = glm::max(mx, v.position);
    }
    EXPECT_GT(mn.y, 400);
    EXPECT_LT(mx.y, 500);
    // The box is 540 pixels wide on screen, so its middle is 270. The tolerance is there because
    // the visible edges of glyphs don't fill their advance widths evenly.
    EXPECT_NEAR((mn.x + mx.x) / 2, 270, 4) << "centred";
    EXPECT_GT(mx.y - mn.y, 20) << "glyphs about 40 pixels tall";
}

// A size no frame asks for is let go after a while, and its atlas with it; a size still shown is kept.
TEST(FontCacheTest, LetsGoOfASizeNoFrameHasAskedForInAWhile) {
    UiTestWorld ui(540, 960);
    ui.GetOverlay().SetTextShaper(std::make_unique<FontCache>(kRegularFont, kBoldFont));
    auto& shown = ui.AddRect(*ui.canvasNode, "Shown", {0, 800}, {1080, 200}).AddComponent<Text>();
    shown.SetText("Level 1");
    shown.fontSize = 80;
    auto& hidden = ui.AddRect(*ui.canvasNode, "Hidden", {0, 400}, {1080, 200}).AddComponent<Text>();
    hidden.SetText("Result");
    hidden.fontSize = 60;
    ui.GetOverlay().GetDrawList();
    ui.Frame();
    const DrawList2D& list = ui.GetOverlay().GetDrawList();
    ASSERT_EQ(list.batches.size(), 2u);
    std::weak_ptr<const Texture> shownAtlas = list.batches[0].texture, hiddenAtlas = list.batches[1].texture;
    ASSERT_NE(shownAtlas.lock(), hiddenAtlas.lock());

    hidden.GetNode().SetActive(false);
    for (int i = 1; i < FontCache::kKeepFrames; ++i) ui.Frame();
    EXPECT_FALSE(hiddenAtlas.expired());
    ui.Frame();
    EXPECT_TRUE(hiddenAtlas.expired());
    EXPECT_FALSE(shownAtlas.expired());
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].texture, shownAtlas.lock());
}

}  // namespace

#include "tests/engine/render/RenderFixture.h"

#include "engine/render/BillboardRenderer.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/StaticMeshMerge.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace engine;
using render_test::Pixel;
using render_test::RenderFixture;

namespace {

// Red may be fairly dark because lit cubes are shaded; blue and green are checked on backgrounds
// and unlit quads, which keep close to their full colour.
bool IsRed(Pixel p) { return p.r > 100 && p.g < 60 && p.b < 60; }
bool IsBlue(Pixel p) { return p.b > 200 && p.r < 30 && p.g < 30; }
bool IsGreen(Pixel p) { return p.g > 200 && p.r < 40 && p.b < 40; }

struct CubeCase {
    const char* name;
    glm::vec3 position;
    glm::ivec2 inside, outside;  // pixels (from the bottom-left) on and off the cube
};

void PrintTo(const CubeCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the case parameter, so each placement starts with a new world.
class LitCubeTest : public RenderFixture, public ::testing::WithParamInterface<CubeCase> {};

}  // namespace

// Left-handed, y up, camera along +z: +x shows on the right and +y at the top.
TEST_P(LitCubeTest, CubeShowsWhereItStandsAndBackgroundElsewhere) {
    const CubeCase& c = GetParam();
    AddCamera({0, 0, -5});
    world->CreateNode("Sun").AddComponent<Light>();
    AddShape(PrimitiveShape::Cube, c.position, MakeMaterial("toon", {1, 0, 0, 1}));
    Frame();
    EXPECT_TRUE(IsRed(At(c.inside.x, c.inside.y))) << At(c.inside.x, c.inside.y).r;
    EXPECT_TRUE(IsBlue(At(c.outside.x, c.outside.y)));
    // Two opposite corners must stay background, which a cube drawn far too large would cover.
    EXPECT_TRUE(IsBlue(At(2, 2)));
    EXPECT_TRUE(IsBlue(At(kWidth - 3, kHeight - 3)));
}

// Outside points mirror the inside ones about the centre (32, 48) for the three shifted cubes:
// Right checks x 52 against 12, 20 either way, and Up checks y 78 against 18, 30 either way. A
// mirrored or upside-down picture therefore fails both checks.
INSTANTIATE_TEST_SUITE_P(Placement, LitCubeTest,
                         ::testing::Values(CubeCase{"Centre", {0, 0, 0}, {32, 48}, {32, 80}},
                                           CubeCase{"Right", {1.2f, 0, 0}, {52, 48}, {12, 48}},
                                           CubeCase{"Left", {-1.2f, 0, 0}, {12, 48}, {52, 48}},
                                           CubeCase{"Up", {0, 1.8f, 0}, {32, 78}, {32, 18}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderFixture, CubeBehindTheCameraIsNotDrawn) {
    AddCamera({0, 0, -5});
    // Five units behind the camera, as far as the centred cube of the placement test is in front
    // of it. Projected without regard to the sign of its depth, it would land on the pixel read
    // below.
    AddShape(PrimitiveShape::Cube, {0, 0, -10}, MakeMaterial("toon", {1, 0, 0, 1}));
    Frame();
    EXPECT_TRUE(IsBlue(At(32, 48)));
}

TEST_F(RenderFixture, LightSideOfACubeIsBrighterThanItsShadowSide) {
    AddCamera({0, 0, -5});
    auto& sun = world->CreateNode("Sun");
    // The light travels towards +x and a little away from the camera, so it comes from the left.
    // The direction is normalized because the look-at function expects unit length.
    sun.SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(1, 0, 0.2f)), glm::vec3(0, 1, 0)));
    sun.AddComponent<Light>();
    // Turned 45 degrees about y, the cube shows a left face (lit from the left) and a right face.
    auto& r = AddShape(PrimitiveShape::Cube, {0, 0, 0}, MakeMaterial("toon", {1, 1, 1, 1}), glm::vec3(1.5f));
    r.GetNode().SetEulerAngles({0, 45, 0});
    Frame();
    // The edge between the two faces stands at x = 32, so these points lie 8 pixels to either side
    // of it.
    Pixel left = At(24, 48), right = At(40, 48);
    EXPECT_GT(left.r, right.r + 30) << left.r << " vs " << right.r;
}

// A camera films coloured quads into a render texture; the screen's camera
// sees a quad showing that texture, the right way up and unmirrored.
TEST_F(RenderFixture, RenderTextureShowsOnAnotherCamerasQuad) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    auto& filming = AddCamera({100, 0, -5}, {0, 0, 0, 0});
    filming.projection = Projection::Orthographic;
    // A half height of 1 on a square target shows 2 by 2 units, x from 99 to 101. Two unit quads
    // fill the top half and one stretched to width 2 fills the bottom.
    filming.orthographicSize = 1;
    filming.cullingMask = 1 << 1;
    filming.SetTargetTexture(target);
    auto onLayer1 = [](MeshRenderer& r) { r.GetNode().SetLayer(1); };
    // Red, yellow and green sit so that turning the picture over or mirroring it changes at least
    // one of the three colours read below.
    onLayer1(AddShape(PrimitiveShape::Quad, {99.5f, 0.5f, 0}, MakeMaterial("unlit", {1, 0, 0, 1})));
    onLayer1(AddShape(PrimitiveShape::Quad, {100.5f, 0.5f, 0}, MakeMaterial("unlit", {1, 1, 0, 1})));
    onLayer1(AddShape(PrimitiveShape::Quad, {100, -0.5f, 0}, MakeMaterial("unlit", {0, 1, 0, 1}), {2, 1, 1}));
    // On layer 1 in front of the screen camera: it films layer 0 only.
    onLayer1(AddShape(PrimitiveShape::Cube, {0, 2.2f, 0}, MakeMaterial("unlit", {1, 0, 1, 1})));

    auto& screen = AddCamera({0, 0, -5});
    screen.cullingMask = 1 << 0;
    auto shows = MakeMaterial("unlit", {1, 1, 1, 1});
    // The texture is bound before anything has been drawn into it; the filming camera has to fill
    // it earlier in the same frame than the screen's camera samples it.
    shows->SetTexture("_MainTex", target);
    // White leaves the texture's colours as they are.
    AddShape(PrimitiveShape::Quad, {0, 0, 0}, shows, glm::vec3(2));
    Frame();

    Pixel topLeft = At(24, 56), topRight = At(40, 56), bottom = At(32, 40);
    EXPECT_TRUE(IsRed(topLeft)) << topLeft.r << "," << topLeft.g << "," << topLeft.b;
    EXPECT_TRUE(topRight.r > 200 && topRight.g > 200 && topRight.b < 40);
    EXPECT_TRUE(IsGreen(bottom));
    EXPECT_TRUE(IsBlue(At(32, 48 + 38)));  // where the layer-1 cube stands
    EXPECT_EQ(renderer->GetStats().cameras, 2);
}

// Targets of one size share the buffer their cameras draw into, yet each keeps its own picture;
// a camera that only clears depth draws over what its target already holds.
TEST_F(RenderFixture, RenderTexturesOfOneSizeKeepTheirOwnPictures) {
    auto left = std::make_shared<RenderTexture>(16, 16), right = std::make_shared<RenderTexture>(16, 16);
    auto film = [&](glm::vec3 at, glm::vec4 background, std::shared_ptr<RenderTexture> target, float depth) -> Camera& {
        auto& c = AddCamera(at, background);
        c.cullingMask = 1 << 1;
        c.depth = depth;
        c.SetTargetTexture(std::move(target));
        return c;
    };
    film({100, 0, -5}, {1, 0, 0, 1}, left, 0);
    film({200, 0, -5}, {0, 0, 1, 1}, right, 1);
    film({300, 0, -5}, {0, 0, 0, 0}, left, 2).clearFlags = ClearFlags::Depth;
    AddShape(PrimitiveShape::Quad, {300, 0, 0}, MakeMaterial("unlit", {0, 1, 0, 1})).GetNode().SetLayer(1);
    AddCamera({0, 0, -5}).cullingMask = 1 << 0;
    for (auto [x, target] : {std::pair{-1.0f, left}, std::pair{1.0f, right}}) {
        auto shows = MakeMaterial("unlit", {1, 1, 1, 1});
        shows->SetTexture("_MainTex", target);
        AddShape(PrimitiveShape::Quad, {x, 0, 0}, shows, glm::vec3(2));
    }
    Frame();
    EXPECT_TRUE(IsRed(At(20, 60))) << At(20, 60).r << "," << At(20, 60).g << "," << At(20, 60).b;
    EXPECT_TRUE(IsGreen(At(16, 48))) << At(16, 48).r << "," << At(16, 48).g << "," << At(16, 48).b;
    EXPECT_TRUE(IsBlue(At(48, 48))) << At(48, 48).r << "," << At(48, 48).g << "," << At(48, 48).b;
}

// A render texture with a rim keeps what was drawn and, in red, the ring
// around it; it stays so when the camera draws into it again.
TEST_F(RenderFixture, RenderTextureWithARimBakesTheRingAroundWhatWasDrawn) {
    auto target = std::make_shared<RenderTexture>(32, 32, 3);
    auto& filming = AddCamera({100, 0, -5}, {0, 0, 0, 0});
    filming.projection = Projection::Orthographic;
    filming.orthographicSize = 1;
    filming.cullingMask = 1 << 1;
    filming.SetTargetTexture(target);
    // 8 texels square in the middle of the picture.
    AddShape(PrimitiveShape::Quad, {100, 0, 0}, MakeMaterial("unlit", {0, 0, 1, 1}), glm::vec3(0.5f))
        .GetNode()
        .SetLayer(1);
    auto& screen = AddCamera({0, 0, -5}, {0, 1, 0, 1});
    screen.cullingMask = 1 << 0;
    auto shows = MakeMaterial("unlit", {1, 1, 1, 1});
    shows->SetTexture("_MainTex", target);
    AddShape(PrimitiveShape::Quad, {0, 0, 0}, shows, glm::vec3(2));
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        // About one screen pixel a texel: the figure within 4 of the centre, its rim from 4 to 7.
        for (glm::ivec2 d : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
            Pixel figure = At(32 + d.x * 2, 48 + d.y * 2), rim = At(32 + d.x * 6, 48 + d.y * 6);
            Pixel beyond = At(32 + d.x * 12, 48 + d.y * 12);
            EXPECT_TRUE(IsBlue(figure)) << frame << ": " << figure.r << "," << figure.g << "," << figure.b;
            EXPECT_TRUE(rim.r > 200 && rim.g < 40 && rim.b < 40)
                << frame << ": " << rim.r << "," << rim.g << "," << rim.b;
            EXPECT_TRUE(beyond.r < 40 && beyond.g < 40 && beyond.b < 40) << frame << ": " << beyond.r;
        }
    }
}

// Rimmed targets of one size take turns with one spare picture for their bakes; each still shows
// its own figure and rim frame after frame.
TEST_F(RenderFixture, RimmedTargetsOfOneSizeKeepTheirOwnPicturesFrameAfterFrame) {
    auto left = std::make_shared<RenderTexture>(32, 32, 3), right = std::make_shared<RenderTexture>(32, 32, 3);
    int layer = 1;
    for (auto [at, color, target] :
         {std::tuple{100.0f, glm::vec4(0, 0, 1, 1), left}, std::tuple{200.0f, glm::vec4(0, 1, 0, 1), right}}) {
        auto& filming = AddCamera({at, 0, -5}, {0, 0, 0, 0});
        filming.projection = Projection::Orthographic;
        filming.orthographicSize = 1;
        filming.cullingMask = 1 << layer;
        filming.SetTargetTexture(target);
        AddShape(PrimitiveShape::Quad, {at, 0, 0}, MakeMaterial("unlit", color), glm::vec3(0.5f))
            .GetNode()
            .SetLayer(layer++);
    }
    AddCamera({0, 0, -5}, {0, 0, 0, 1}).cullingMask = 1 << 0;
    for (auto [x, target] : {std::pair{-1.0f, left}, std::pair{1.0f, right}}) {
        auto shows = MakeMaterial("unlit", {1, 1, 1, 1});
        shows->SetTexture("_MainTex", target);
        AddShape(PrimitiveShape::Quad, {x, 0, 0}, shows, glm::vec3(2));
    }
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        // Each quad is 32 pixels wide around x = 16 and 48; the figures are 8 texels, their rims 3 more.
        Pixel blue = At(16, 48), green = At(48, 48), leftRim = At(16 + 6, 48), rightRim = At(48 - 6, 48);
        EXPECT_TRUE(IsBlue(blue)) << frame << ": " << blue.r << "," << blue.g << "," << blue.b;
        EXPECT_TRUE(IsGreen(green)) << frame << ": " << green.r << "," << green.g << "," << green.b;
        for (Pixel rim : {leftRim, rightRim})
            EXPECT_TRUE(IsRed(rim)) << frame << ": " << rim.r << "," << rim.g << "," << rim.b;
    }
}

namespace {

int CountRenderbuffers() {
    int n = 0;
    for (GLuint id = 1; id < 4096; ++id) n += glIsRenderbuffer(id) ? 1 : 0;
    return n;
}

}  // namespace

// A target filled through the shared samples has no depth buffer of its own; one drawn straight
// into gets one. Samples of a size no target has any more are freed with the GPU copies nobody holds.
TEST_F(RenderFixture, TargetsKeepOnlyTheBuffersTheirDrawsUse) {
    auto target = std::make_shared<RenderTexture>(16, 16);
    auto& filming = AddCamera({100, 0, -5}, {1, 0, 0, 1});
    filming.cullingMask = 1 << 1;
    filming.SetTargetTexture(target);
    AddCamera({0, 0, -5}).cullingMask = 1 << 0;
    auto shows = MakeMaterial("unlit", {1, 1, 1, 1});
    shows->SetTexture("_MainTex", target);
    AddShape(PrimitiveShape::Quad, {0, 0, 0}, shows, glm::vec3(2));
    Frame();
    ASSERT_TRUE(IsRed(At(32, 48)));
    EXPECT_EQ(CountRenderbuffers(), 2);  // the samples' colour and depth

    auto& over = AddCamera({300, 0, -5});
    over.cullingMask = 1 << 1;
    over.depth = 1;
    over.clearFlags = ClearFlags::Depth;
    over.SetTargetTexture(target);
    Frame();
    EXPECT_EQ(CountRenderbuffers(), 3);

    auto bigger = std::make_shared<RenderTexture>(24, 24);
    filming.SetTargetTexture(bigger);
    over.SetTargetTexture(nullptr);
    over.GetNode().SetActive(false);
    shows->SetTexture("_MainTex", bigger);
    target.reset();
    // The renderer sweeps every 120 frames.
    for (int i = 0; i < 120; ++i) Frame();
    ASSERT_TRUE(IsRed(At(32, 48)));
    EXPECT_EQ(CountRenderbuffers(), 2);
}

// A figure's slanted edge, magnified on the wall: the hole's outline follows the straight edge to
// within a fraction of a pixel in every row, instead of stepping texel by texel.
TEST_F(RenderFixture, HoleEdgeOnThePanelIsSmoothNotAStaircaseOfTexels) {
    auto target = std::make_shared<RenderTexture>(16, 16, 2);
    auto& filming = AddCamera({100, 0, -5}, {0, 0, 0, 0});
    filming.projection = Projection::Orthographic;
    filming.orthographicSize = 1;
    filming.cullingMask = 1 << 1;
    filming.SetTargetTexture(target);
    auto& figure = AddShape(PrimitiveShape::Quad, {100, 0, 0}, MakeMaterial("unlit", {0, 0, 0, 1}), glm::vec3(1.2f));
    figure.GetNode().SetLayer(1);
    figure.GetNode().SetEulerAngles({0, 0, 12});
    AddCamera({0, 0, -5}, {0, 0, 0, 1}).cullingMask = 1 << 0;
    auto panel = std::make_shared<Material>(*loader->LoadAsset<Material>("materials/panel.json"));
    panel->SetTexture("_MainTex", target);
    // A rim in the wall's colour, so that the edge runs from wall to hole.
    const glm::vec4 wallColour(0.98f, 0.55f, 0.25f, 1);
    panel->SetColor("_Color", wallColour);
    panel->SetColor("_FigureColor", wallColour);
    AddShape(PrimitiveShape::Quad, {0, 0, 0}, panel, glm::vec3(3));  // about 3 pixels a texel
    Frame();

    const float wall = At(9, 48).r, hole = At(32, 48).r;
    ASSERT_GT(wall - hole, 150) << wall << " " << hole;
    // Per row, where the hole's left edge crosses it, to a fraction of a pixel: the covered
    // share of each pixel from the wall into the middle of the hole.
    std::vector<glm::vec2> crossings;
    int blended = 0;  // rows with a pixel between wall and hole
    for (int y = 40; y <= 56; ++y) {
        float covered = 0;
        int partial = 0;
        for (int x = 9; x <= 32; ++x) {
            float f = std::clamp((wall - static_cast<float>(At(x, y).r)) / (wall - hole), 0.0f, 1.0f);
            covered += f;
            if (f > 0.1f && f < 0.9f) ++partial;
        }
        EXPECT_LE(partial, 3) << "row " << y << ": the edge is a blur, not an edge";
        blended += partial > 0;
        crossings.push_back({static_cast<float>(y), 32.5f - covered});
    }
    EXPECT_GE(blended, static_cast<int>(crossings.size()) / 2) << "the edge is not anti-aliased";
    // The least-squares line through the crossings, and how far any row strays from it.
    glm::vec2 mean(0);
    for (glm::vec2 c : crossings) mean += c / static_cast<float>(crossings.size());
    float sxy = 0, sxx = 0;
    for (glm::vec2 c : crossings) {
        sxy += (c.x - mean.x) * (c.y - mean.y);
        sxx += (c.x - mean.x) * (c.x - mean.x);
    }
    float slope = sxy / sxx, worst = 0;
    for (glm::vec2 c : crossings) worst = std::max(worst, std::abs(c.y - (mean.y + slope * (c.x - mean.x))));
    EXPECT_GT(std::abs(slope), 0.1f) << "the edge is not slanted";
    EXPECT_LT(worst, 0.5f) << "rows stray from the straight edge by up to " << worst << " pixels";
}

TEST_F(RenderFixture, TextLabelDrawsGlyphsInsideItsBox) {
    // Set before the frame, because the label names no font of its own and falls back on the
    // renderer's default.
    renderer->SetDefaultFont(Font::Load(std::string(POSEWAY_TEST_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", 48));
    ASSERT_NE(renderer->GetDefaultFont(), nullptr);
    auto& camera = AddCamera({0, 0, -5}, {1, 1, 1, 1});
    auto& node = world->CreateNode("Label");
    auto& label = node.AddComponent<TextMesh>();
    label.text = "HI";
    label.fontSize = 1.5f;
    label.color = {0, 0, 0, 1};
    Frame();

    // The quads are not needed here; the call lays the text out with the font the frame used
    // before the bounds are read.
    label.GetQuads(*renderer->GetDefaultFont());
    // The bounds are local to the label, but its node stands unturned and unscaled at the origin,
    // so they serve as world positions too.
    glm::vec3 lo = camera.WorldToScreenPoint(glm::vec3(label.GetBoundsMin(), 0), {kWidth, kHeight});
    glm::vec3 hi = camera.WorldToScreenPoint(glm::vec3(label.GetBoundsMax(), 0), {kWidth, kHeight});
    ASSERT_LT(lo.x, hi.x);
    ASSERT_LT(lo.y, hi.y);
    int inside = 0, outside = 0, area = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool dark = At(x, y).r < 80;
            // One pixel of slack on each side allows for glyph edges that cover part of a pixel.
            bool in = x >= lo.x - 1 && x <= hi.x + 1 && y >= lo.y - 1 && y <= hi.y + 1;
            if (in) ++area;
            if (dark) ++(in ? inside : outside);
        }
    // At least an eighth of the box must be dark, which a few stray pixels would not reach; the
    // check after it catches glyphs drawn in the wrong place.
    EXPECT_GT(inside, area / 8) << "of " << area;
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderFixture, TextLabelWithoutAnyFontDrawsNothing) {
    AddCamera({0, 0, -5}, {1, 1, 1, 1});
    auto& label = world->CreateNode("Label").AddComponent<TextMesh>();
    label.text = "HI";
    label.fontSize = 1.5f;
    label.color = {0, 0, 0, 1};
    Frame();
    // On white, a glyph or a filled box in the label's black would show. ASSERT stops at the first
    // bad pixel, where EXPECT could report up to 64 * 96 = 6144 of them.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_GT(At(x, y).r, 250);
}

TEST_F(RenderFixture, ChangingOneRenderersMaterialLeavesTheSharedOneAlone) {
    AddCamera({0, 0, -5});
    auto shared = MakeMaterial("unlit", {1, 0, 0, 1});
    auto& left = AddShape(PrimitiveShape::Quad, {-0.9f, 0, 0}, shared);
    auto& right = AddShape(PrimitiveShape::Quad, {0.9f, 0, 0}, shared);
    Frame();
    // Both quads must be red first, or the green and red found later would prove nothing about the
    // change.
    ASSERT_TRUE(IsRed(At(20, 48)));
    ASSERT_TRUE(IsRed(At(44, 48)));

    // GetMaterial gives the left renderer a copy of its own and the colour goes into that; writing
    // to `shared` would have turned both quads green.
    left.GetMaterial().SetColor("_Color", glm::vec4(0, 1, 0, 1));
    Frame();
    EXPECT_TRUE(IsGreen(At(20, 48)));
    EXPECT_TRUE(IsRed(At(44, 48)));
    EXPECT_EQ(shared->GetColor(Material::PropertyToID("_Color")), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(right.GetSharedMaterial(), shared);
}

TEST_F(RenderFixture, TransparentQuadsBlendBackToFrontAfterOpaqueOnes) {
    AddCamera({0, 0, -5}, {0, 0, 0, 1});
    auto glass = [&](glm::vec4 c) {
        auto m = MakeMaterial("unlit", c);
        m->SetBlendMode(BlendMode::Alpha);
        return m;
    };
    // Added near first and opaque last, so that scene order alone would get both wrong.
    AddShape(PrimitiveShape::Quad, {-0.6f, 0, 0}, glass({1, 0, 0, 0.5f}));
    AddShape(PrimitiveShape::Quad, {-0.6f, 0, 1}, glass({0, 0, 1, 0.5f}));
    AddShape(PrimitiveShape::Quad, {0.6f, 0, 0}, glass({1, 0, 0, 0.5f}));
    AddShape(PrimitiveShape::Quad, {0.6f, 0, 1}, MakeMaterial("unlit", {0, 1, 0, 1}));
    Frame();

    // Worked through: blue at half over black gives 128, then red at half leaves blue 64 and adds
    // red 128. In the wrong order the two numbers would be swapped.
    Pixel overBlue = At(20, 48);  // red over blue over black: red 1/2, blue 1/4
    EXPECT_NEAR(overBlue.r, 128, 12);
    EXPECT_NEAR(overBlue.b, 64, 12);
    // Drawn before the opaque quad, the glass would either be painted over, leaving pure green, or
    // hide the green through its depth. Both miss the even mix expected here.
    Pixel overGreen = At(44, 48);  // red over opaque green: half each
    EXPECT_NEAR(overGreen.r, 128, 12);
    EXPECT_NEAR(overGreen.g, 128, 12);
}

TEST_F(RenderFixture, CameraThatRendersOnlyWhenDirtySkipsUnchangedFrames) {
    auto target = std::make_shared<RenderTexture>(16, 16);
    auto& filming = AddCamera({0, 0, -5});
    filming.cullingMask = 1 << 2;
    filming.renderOnlyWhenDirty = true;
    filming.SetTargetTexture(target);
    auto& filmed = AddShape(PrimitiveShape::Cube, {0, 0, 0}, MakeMaterial("toon", {1, 1, 1, 1}));
    filmed.GetNode().SetLayer(2);
    auto& elsewhere = AddShape(PrimitiveShape::Cube, {3, 0, 0}, MakeMaterial("toon", {1, 1, 1, 1}));

    // Steps one frame and tells whether the camera drew in it. The scene has a single camera, so a
    // skipped count of 0 means it did. Each call uses up a frame, which is why the calls come in
    // pairs: the first sees the change, the second shows that it was dealt with and did not leave
    // the camera dirty.
    auto drawn = [&] {
        world->Step(1.0f / 60.0f);
        return renderer->GetStats().skipped == 0;
    };
    EXPECT_TRUE(drawn());   // first frame
    EXPECT_FALSE(drawn());  // nothing changed
    filmed.GetNode().SetPosition({0.1f, 0, 0});
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
    elsewhere.GetNode().SetPosition({3.5f, 0, 0});  // a layer it does not film
    EXPECT_FALSE(drawn());
    // A change of material counts as well as a move, although the shape stays where it was.
    filmed.GetMaterial().SetColor("_Color", glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
    // Nothing in the scene differs here; the request alone must cause one draw, and just one.
    filming.SetDirty();
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
}

TEST_F(RenderFixture, OverlayDrawsInScreenPixelsFromTheBottomLeft) {
    AddCamera({0, 0, -5});
    DrawList2D list;
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const glm::vec2 corner[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    list.AddQuad(DrawBatch2D::Kind::Solid, nullptr, corner, uv, {1, 0, 0, 1});
    // Half-transparent green over the camera's blue, clipped to its left half.
    const glm::vec2 wide[4] = {{20, 40}, {60, 40}, {60, 60}, {20, 60}};
    list.AddQuad(DrawBatch2D::Kind::Image,
                 std::make_shared<Texture>(1, 1, Texture::Format::RGBA8, std::vector<uint8_t>{255, 255, 255, 255}),
                 wide, uv, {0, 1, 0, 0.5f});
    list.batches.back().clip = {20, 40, 20, 20};
    renderer->SetOverlay([&]() -> const DrawList2D& { return list; });
    Frame();
    EXPECT_TRUE(IsRed(At(5, 5)));
    EXPECT_TRUE(IsBlue(At(5, 20)));
    EXPECT_TRUE(IsBlue(At(5, kHeight - 5)));
    Pixel blended = At(30, 50);
    EXPECT_NEAR(blended.g, 128, 12);
    EXPECT_NEAR(blended.b, 128, 12);
    EXPECT_TRUE(IsBlue(At(50, 50)));  // clipped away
}

TEST_F(RenderFixture, SkinnedMeshFollowsItsJoint) {
    AddCamera({0, 0, -5});
    // A copy of the primitive, so the joints and weights added below stay out of the mesh that
    // other shapes use.
    auto mesh = std::make_shared<MeshData>(*GetPrimitive(PrimitiveShape::Quad));
    // Each vertex follows joint 1 with full weight; the other three influences weigh 0, so their
    // index does not count.
    mesh->joints.assign(mesh->positions.size(), glm::uvec4(1, 0, 0, 0));
    mesh->weights.assign(mesh->positions.size(), glm::vec4(1, 0, 0, 0));
    auto& root = world->CreateNode("Model");
    auto& unused = world->CreateNode("Hip", &root);
    auto& hand = world->CreateNode("Hand", &root);
    hand.SetLocalPosition({1.2f, 0, 0});
    auto& body = world->CreateNode("Body", &root);
    auto& source = body.AddComponent<MeshSource>();
    source.mesh = mesh;
    // Index 1 picks the hand. The joint at index 0 stays at the root, so a wrong index would leave
    // the quad in the middle, where the check after the first frame wants background.
    source.joints = {Ref<Node>(unused), Ref<Node>(hand)};
    // With identity inverse binds the mesh is taken as modelled at each joint's origin, so the
    // quad appears where the hand is.
    source.inverseBind = {glm::mat4(1), glm::mat4(1)};
    source.skinRoot = Ref<Node>(root);
    // The renderer sits on the root while the mesh source is on a child, so this also tests that
    // it finds meshes below its own node.
    root.AddComponent<MeshRenderer>().SetSharedMaterial(MakeMaterial("toon", {1, 0, 0, 1}));
    Frame();
    EXPECT_TRUE(IsRed(At(52, 48)));
    EXPECT_TRUE(IsBlue(At(32, 48)));

    // Moved after a first drawn frame, so joint positions kept from that frame would leave the
    // quad on the right.
    hand.SetLocalPosition({-1.2f, 0, 0});
    Frame();
    EXPECT_TRUE(IsRed(At(12, 48)));
    EXPECT_TRUE(IsBlue(At(52, 48)));
}

TEST_F(RenderFixture, DisabledRendererOrInactiveNodeIsNotDrawn) {
    AddCamera({0, 0, -5});
    auto& a = AddShape(PrimitiveShape::Quad, {-0.9f, 0, 0}, MakeMaterial("unlit", {1, 0, 0, 1}));
    auto& b = AddShape(PrimitiveShape::Quad, {0.9f, 0, 0}, MakeMaterial("unlit", {1, 0, 0, 1}));
    // Two separate ways of hiding a shape: one turns off the renderer alone, the other the whole
    // node. Quads at these places do cover both pixels when drawn, as the shared-material test
    // shows.
    a.SetEnabled(false);
    b.GetNode().SetActive(false);
    Frame();
    EXPECT_TRUE(IsBlue(At(20, 48)));
    EXPECT_TRUE(IsBlue(At(44, 48)));
}

TEST_F(RenderFixture, ReadScreenGivesTheDrawnFrameTopRowFirst) {
    AddCamera({0, 0, -5});
    // Red over the top half of the screen, the camera's blue below.
    AddShape(PrimitiveShape::Quad, {0, 2, 0}, MakeMaterial("unlit", {1, 0, 0, 1}), glm::vec3(20, 4, 1));
    Frame();
    int w = 0, h = 0;
    std::vector<uint8_t> screen = renderer->ReadScreen(w, h);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    EXPECT_EQ(screen, pixels);
    EXPECT_GT(screen[0], 200);                      // top-left: red
    EXPECT_GT(screen[screen.size() - 4 + 2], 200);  // bottom-right: blue
}

TEST(NullRendererTest, DrawsNothingAndNeedsNoGl) {
    World world;
    Renderer& r = world.AttachModule<Renderer>(nullptr);
    EXPECT_TRUE(r.IsNull());
    EXPECT_EQ(world.GetModule<Renderer>(), &r);
    world.CreateNode("Camera").AddComponent<Camera>();
    auto& n = world.CreateNode("Cube");
    n.AddComponent<PrimitiveMesh>();
    n.AddComponent<MeshRenderer>();
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(r.GetStats().cameras, 0);
    int w = -1, h = -1;
    EXPECT_TRUE(r.ReadScreen(w, h).empty());
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

namespace {

// Hands the renderer fixed quads.
struct BillboardProbe : BillboardRenderer {
    std::vector<Billboard> quads;
    // Appends rather than assigns, so quads already in `out` stay there.
    void GetBillboards(std::vector<Billboard>& out) override { out.insert(out.end(), quads.begin(), quads.end()); }
};

}  // namespace

TEST_F(RenderFixture, BillboardsFaceTheCameraAsSoftDots) {
    auto& camera = AddCamera({0, 0, -5});
    // Turned sideways, the camera still sees the dot face on.
    camera.GetNode().SetPosition({-5, 0, 0});
    // Turning by 90 degrees about y swings the view from +z to +x, towards the origin from x = -5.
    // A quad left facing the z axis would be seen edge on and would miss the centre pixel.
    camera.GetNode().SetEulerAngles({0, 90, 0});
    auto& probe = world->CreateNode("Sparks").AddComponent<BillboardProbe>();
    probe.quads = {{{0, 0, 0}, 2.0f, {1, 0, 0, 1}, 0}};
    Frame();
    EXPECT_TRUE(IsRed(At(32, 48)));
    // The quad spans about 22 pixels either side; its corners are outside the round dot.
    EXPECT_TRUE(IsBlue(At(32 + 20, 48 + 20)));
    EXPECT_TRUE(IsBlue(At(2, 2)));
}

TEST(FloatPrecisionTest, HighOnSoftwareRasterisersMediumOnPhones) {
    // The names stand for the text GL reports for its renderer. An empty one falls to the medium
    // choice, as do the names that are not recognised as software.
    struct Case {
        const char* renderer;
        const char* precision;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "highp"},
        {"softpipe", "highp"},
        {"Mali-G78", "mediump"},
        {"Adreno (TM) 650", "mediump"},
        {"Apple GPU", "mediump"},
        {"", "mediump"},
    };
    // EXPECT_STREQ compares the characters; EXPECT_EQ on such pointers would compare addresses.
    for (const Case& c : cases) EXPECT_STREQ(FloatPrecisionFor(c.renderer), c.precision) << c.renderer;
}

// Plain boxes below a root become one draw that looks the same and moves with
// the root; a box that holds anything else stays as it was.
TEST_F(RenderFixture, MergedStaticMeshesLookTheSameInFewerDraws) {
    AddCamera({0, 0, -5});
    world->CreateNode("Sun").AddComponent<Light>();
    auto& root = world->CreateNode("Course");
    auto red = MakeMaterial("toon", {1, 0, 0, 1});
    auto box = [&](glm::vec3 at) -> Node& {
        auto& r = AddShape(PrimitiveShape::Cube, at, red, glm::vec3(0.6f));
        r.GetNode().SetParent(&root);
        return r.GetNode();
    };
    box({-1.2f, 0, 0});
    box({0, 0, 0}).SetEulerAngles({0, 30, 0});
    // Even switched off, the extra component keeps this box out of the merge, since removing its
    // node would lose the component.
    box({1.2f, 0, 0}).AddComponent<Light>().SetEnabled(false);  // holds more than its mesh
    Frame();
    // Copied because the next Frame overwrites `pixels`.
    std::vector<uint8_t> before = pixels;
    int drawsBefore = renderer->GetStats().drawCalls;

    EXPECT_EQ(MergeStaticMeshes(root), 1);
    Frame();
    // Two of the three boxes can merge, and two draws becoming one saves exactly one.
    EXPECT_EQ(renderer->GetStats().drawCalls, drawsBefore - 1);
    int differing = 0;
    // The bytes are widened to int before subtracting, so a negative difference is handled. Single
    // channels are counted, 64 * 96 * 4 = 24576 in all, and up to 8 may differ by more than 8
    // because merged vertices can round differently at an edge.
    for (size_t i = 0; i < pixels.size(); ++i) differing += std::abs(pixels[i] - before[i]) > 8;
    EXPECT_LE(differing, 8) << "of " << pixels.size() << " channels";

    // Moving the root shows that the merged mesh hangs from it: the left box must rise with it and
    // leave its old place empty.
    root.SetPosition({0, 1.5f, 0});
    Frame();
    EXPECT_TRUE(IsRed(At(12, 48 + 25))) << At(12, 73).r;
    EXPECT_TRUE(IsBlue(At(12, 48)));
}

// Two slots film one layer at two places, as the panels' silhouette cameras
// do: a pose changing in one slot redraws that slot's camera only, and a
// skinned figure is drawn only by the camera that sees its joints.
TEST_F(RenderFixture, PoseChangeWakesOnlyTheCameraThatSeesIt) {
    auto mesh = std::make_shared<MeshData>(*GetPrimitive(PrimitiveShape::Quad));
    mesh->joints.assign(mesh->positions.size(), glm::uvec4(0, 0, 0, 0));
    mesh->weights.assign(mesh->positions.size(), glm::vec4(1, 0, 0, 0));
    struct Slot {
        Camera* camera;
        Node* joint;
    };
    std::vector<Slot> slots;
    // Both figures share layer 8 but stand 20 units apart, and each camera sees 1 unit to either
    // side of its centre. The mask alone therefore cannot tell them apart; their places must.
    for (float x : {100.0f, 120.0f}) {
        auto& camera = AddCamera({x, 0, -5}, {0, 0, 0, 0});
        camera.projection = Projection::Orthographic;
        camera.orthographicSize = 1;
        camera.cullingMask = 1 << 8;
        camera.renderOnlyWhenDirty = true;
        camera.SetTargetTexture(std::make_shared<RenderTexture>(16, 16));
        auto& root = world->CreateNode("Figure");
        root.SetPosition({x, 0, 0});
        // The layer is set on the root, which is the node that carries the renderer.
        root.SetLayer(8);
        auto& joint = world->CreateNode("Hip", &root);
        auto& source = world->CreateNode("Body", &root).AddComponent<MeshSource>();
        source.mesh = mesh;
        source.joints = {Ref<Node>(joint)};
        source.inverseBind = {glm::mat4(1)};
        source.skinRoot = Ref<Node>(root);
        root.AddComponent<MeshRenderer>().SetSharedMaterial(MakeMaterial("unlit", {1, 1, 1, 1}));
        slots.push_back({&camera, &joint});
    }
    world->Step(1.0f / 60.0f);
    EXPECT_EQ(renderer->GetStats().cameras, 2);
    // Each camera drew its own figure and not the other.
    int firstFrameDraws = renderer->GetStats().drawCalls;
    // Each camera drawing both figures would give 4.
    EXPECT_EQ(firstFrameDraws, 2);

    world->Step(1.0f / 60.0f);
    // The first frame has settled both cameras, so the next count can be put down to the pose
    // change alone.
    EXPECT_EQ(renderer->GetStats().skipped, 2);
    // Only the joint turns; the root with the renderer stays still, so the change has to be
    // noticed through the skeleton.
    slots[1].joint->SetLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
    world->Step(1.0f / 60.0f);
    // Together the three counts say that one camera drew, the other was skipped and the one that
    // drew left out the far figure.
    EXPECT_EQ(renderer->GetStats().cameras, 1);
    EXPECT_EQ(renderer->GetStats().skipped, 1);
    EXPECT_EQ(renderer->GetStats().drawCalls, 1);
}

// Below a render scale of 1 the cameras' picture lands where it would at full size, and the overlay stays sharp:
// a one-pixel line is still one pixel wide. Back at 1, nothing of the smaller picture is left.
TEST_F(RenderFixture, RenderScaleShrinksTheCamerasPictureButNotTheOverlay) {
    AddCamera({0, 0, -5});
    // A red cube in the upper left, off the centre, so that a flipped or shifted picture shows.
    AddShape(PrimitiveShape::Cube, {-1, 1.2f, 0}, MakeMaterial("unlit", {1, 0, 0, 1}), glm::vec3(1.5f));
    DrawList2D list;
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const glm::vec2 line[4] = {{41, 0}, {42, 0}, {42, kHeight}, {41, kHeight}};
    list.AddQuad(DrawBatch2D::Kind::Solid, nullptr, line, uv, {0, 1, 0, 1});
    renderer->SetOverlay([&]() -> const DrawList2D& { return list; });
    Frame();
    const std::vector<uint8_t> full = pixels;
    for (float scale : {0.5f, 0.75f}) {
        SCOPED_TRACE(scale);
        renderer->SetRenderScale(scale);
        Frame();
        int differ = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (std::abs(pixels[i] - full[i]) > 64 || std::abs(pixels[i + 2] - full[i + 2]) > 64) ++differ;
        // Only along the cube's edges, which the smaller picture draws coarser.
        EXPECT_LT(differ, kWidth * kHeight / 20);
        EXPECT_GT(differ, 0) << "the cameras drew at full size";
        for (int y : {5, 48, 90}) {
            EXPECT_TRUE(IsGreen(At(41, y))) << y;
            EXPECT_FALSE(IsGreen(At(40, y))) << y;
            EXPECT_FALSE(IsGreen(At(42, y))) << y;
        }
    }
    renderer->SetRenderScale(1);
    Frame();
    EXPECT_EQ(pixels, full);
}

namespace {

// What a lost context leaves: none of the objects the renderer made, as on a browser's restored context.
void ForgetEveryGlObject() {
    glUseProgram(0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (GLuint id = 1; id < 4096; ++id) {
        if (glIsTexture(id)) glDeleteTextures(1, &id);
        if (glIsBuffer(id)) glDeleteBuffers(1, &id);
        if (glIsVertexArray(id)) glDeleteVertexArrays(1, &id);
        if (glIsFramebuffer(id)) glDeleteFramebuffers(1, &id);
        if (glIsRenderbuffer(id)) glDeleteRenderbuffers(1, &id);
        if (glIsProgram(id)) glDeleteProgram(id);
    }
}

}  // namespace

// Everything the renderer uploads is in the frame: a lit mesh, a rimmed render texture drawn only when
// dirty, a label's font atlas, an overlay image and a billboard. Rebuilt after the loss, it looks the same.
TEST_F(RenderFixture, FrameAfterTheGlObjectsAreLostAndReloadedIsTheSame) {
    renderer->SetDefaultFont(Font::Load(std::string(POSEWAY_TEST_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", 48));
    ASSERT_NE(renderer->GetDefaultFont(), nullptr);
    auto target = std::make_shared<RenderTexture>(32, 32, 3);
    auto& filming = AddCamera({100, 0, -5}, {0, 0, 0, 0});
    filming.projection = Projection::Orthographic;
    filming.orthographicSize = 1;
    filming.cullingMask = 1 << 1;
    filming.renderOnlyWhenDirty = true;
    filming.SetTargetTexture(target);
    AddShape(PrimitiveShape::Quad, {100, 0, 0}, MakeMaterial("unlit", {0, 1, 0, 1}), glm::vec3(0.5f))
        .GetNode()
        .SetLayer(1);

    AddCamera({0, 0, -5}).cullingMask = 1 << 0;
    world->CreateNode("Sun").AddComponent<Light>();
    auto shows = MakeMaterial("unlit", {1, 1, 1, 1});
    shows->SetTexture("_MainTex", target);
    AddShape(PrimitiveShape::Quad, {0, -1, 0}, shows, glm::vec3(2));
    AddShape(PrimitiveShape::Cube, {0, 1.4f, 0}, MakeMaterial("toon", {1, 0, 0, 1}), glm::vec3(0.8f));
    auto& label = world->CreateNode("Label").AddComponent<TextMesh>();
    label.GetNode().SetPosition({-1.5f, 2.4f, -1});
    label.text = "HI";
    label.fontSize = 0.8f;
    label.color = {1, 1, 1, 1};
    world->CreateNode("Sparks").AddComponent<BillboardProbe>().quads = {{{1.4f, 1.4f, 0}, 0.6f, {1, 1, 0, 1}, 0}};
    DrawList2D list;
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const glm::vec2 corner[4] = {{4, 4}, {20, 4}, {20, 20}, {4, 20}};
    list.AddQuad(DrawBatch2D::Kind::Image,
                 std::make_shared<Texture>(2, 1, Texture::Format::RGBA8,
                                           std::vector<uint8_t>{255, 0, 255, 255, 0, 255, 255, 255}),
                 corner, uv, {1, 1, 1, 1});
    renderer->SetOverlay([&]() -> const DrawList2D& { return list; });

    Frame();
    Frame();  // the target's camera now waits for a change
    ASSERT_EQ(renderer->GetStats().skipped, 1);
    std::vector<uint8_t> before = pixels;
    ASSERT_TRUE(IsGreen(At(32, 32)));  // the target's picture, on the screen's quad
    ASSERT_TRUE(renderer->GetDefaultFont()->GetAtlas()->GetPixels().empty());  // the GPU has it

    ForgetEveryGlObject();
    renderer->ReloadGpu();
    Frame();
    EXPECT_EQ(renderer->GetStats().skipped, 0);
    EXPECT_TRUE(pixels == before);
    Frame();
    EXPECT_TRUE(pixels == before);
}

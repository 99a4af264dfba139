// With only seen targets drawn, a render-texture camera waits while nothing
// on screen samples its texture, directly or through another target, and
// draws (dirty or not) in the first frame something does, so the picture is
// the one every camera drawing every frame gives.
#include "tests/engine/render/RenderFixture.h"

#include "engine/render/RenderTexture.h"

using namespace engine;
using render_test::Pixel;
using render_test::RenderFixture;

namespace {

bool IsRedPixel(Pixel p) { return p.r > 200 && p.g < 40 && p.b < 40; }

}  // namespace

TEST_F(RenderFixture, TargetCameraDrawsOnlyWhileTheScreenSamplesItsTexture) {
    for (bool dirtyOnly : {false, true}) {
        SCOPED_TRACE(dirtyOnly ? "render only when dirty" : "every frame");
        world = std::make_unique<World>();
        renderer = &world->AttachModule<Renderer>(platform.get());
        renderer->SetDrawOnlySeenTargets(true);
        auto target = std::make_shared<RenderTexture>(16, 16);
        auto& filming = AddCamera({100, 0, -5}, {1, 0, 0, 1});
        filming.cullingMask = 1 << 1;
        filming.renderOnlyWhenDirty = dirtyOnly;
        filming.SetTargetTexture(target);
        auto& screen = AddCamera({0, 0, -5});
        screen.cullingMask = 1 << 0;
        auto shows = MakeMaterial("unlit", {1, 1, 1, 1});
        shows->SetTexture("_MainTex", target);
        // Far to the side, out of the screen camera's view.
        auto& quad = AddShape(PrimitiveShape::Quad, {40, 0, 0}, shows, glm::vec3(2));

        Frame();
        EXPECT_EQ(renderer->GetStats().cameras, 1);
        EXPECT_EQ(renderer->GetStats().skipped, 1);
        Frame();
        EXPECT_EQ(renderer->GetStats().cameras, 1);

        // In view, its texture is drawn that very frame, though nothing it films changed.
        quad.GetNode().SetPosition({0, 0, 0});
        Frame();
        EXPECT_EQ(renderer->GetStats().cameras, 2);
        EXPECT_TRUE(IsRedPixel(At(32, 48))) << At(32, 48).r << "," << At(32, 48).g << "," << At(32, 48).b;
        Frame();
        EXPECT_EQ(renderer->GetStats().cameras, dirtyOnly ? 1 : 2);
        EXPECT_TRUE(IsRedPixel(At(32, 48)));
    }
}

// A target seen only through another target is drawn too.
TEST_F(RenderFixture, TargetSeenThroughAnotherTargetIsDrawn) {
    renderer->SetDrawOnlySeenTargets(true);
    auto inner = std::make_shared<RenderTexture>(16, 16);
    auto& innerCamera = AddCamera({200, 0, -5}, {1, 0, 0, 1});
    innerCamera.cullingMask = 1 << 2;
    innerCamera.depth = 0;
    innerCamera.SetTargetTexture(inner);

    auto outer = std::make_shared<RenderTexture>(16, 16);
    auto& outerCamera = AddCamera({100, 0, -5}, {0, 0, 0, 1});
    outerCamera.cullingMask = 1 << 1;
    outerCamera.depth = -1;  // a lower depth would draw first, were both always drawn
    outerCamera.SetTargetTexture(outer);
    auto showsInner = MakeMaterial("unlit", {1, 1, 1, 1});
    showsInner->SetTexture("_MainTex", inner);
    AddShape(PrimitiveShape::Quad, {100, 0, 0}, showsInner, glm::vec3(4)).GetNode().SetLayer(1);

    auto& screen = AddCamera({0, 0, -5});
    screen.cullingMask = 1 << 0;
    auto showsOuter = MakeMaterial("unlit", {1, 1, 1, 1});
    showsOuter->SetTexture("_MainTex", outer);
    AddShape(PrimitiveShape::Quad, {0, 0, 0}, showsOuter, glm::vec3(2));

    Frame();
    EXPECT_EQ(renderer->GetStats().cameras, 3);
    Frame();  // the outer camera drew before the inner one in the first frame
    EXPECT_TRUE(IsRedPixel(At(32, 48))) << At(32, 48).r << "," << At(32, 48).g << "," << At(32, 48).b;
}

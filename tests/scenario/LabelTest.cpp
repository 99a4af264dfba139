// The world's 3D labels against the overlay on the real scene: no label is
// drawn over anything the overlay draws, and a wall's label is gone before
// the wall reaches the runner.
#include "tests/scenario/SceneFixture.h"

#include "game/levels/LevelPrefab.h"
#include "game/levels/bodypanels/BodyPanels.h"
#include "game/machines/MainCamera.h"

#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OverlayWalk.h"
#include "engine/ui/Text.h"

#include <string>

namespace {

using namespace poseway;

// One way of playing a stage on one screen size; the mode decides which walls, labels and end
// panels come into the picture.
struct LabelCase {
    const char* name;
    Autoplay::Mode mode;
    int width, height;
};
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class LabelTest : public SceneFixture, public ::testing::WithParamInterface<LabelCase> {
protected:
    // Where a label's glyphs land on the screen; false when any is behind the camera.
    bool GlyphsOnScreen(engine::TextMesh& label, engine::Rect& out) {
        auto* camera = FindMainCamera(World());
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (auto& q : label.GetQuads(*_font))
            for (glm::vec2 p : {q.min, q.max, glm::vec2(q.min.x, q.max.y), glm::vec2(q.max.x, q.min.y)}) {
                glm::vec3 s = camera->WorldToScreenPoint(label.GetNode().TransformPoint({p, 0}), _size);
                // A point behind the camera has no usable place on the screen, so one such corner
                // drops the whole label for this frame.
                if (s.z <= 0) return false;
                lo = glm::min(lo, glm::vec2(s));
                hi = glm::max(hi, glm::vec2(s));
            }
        out = engine::Rect::FromMinMax(lo, hi);
        // A label without glyphs leaves lo and hi at their starting values, and this comparison
        // turns that into false.
        return hi.x > lo.x;
    }
    // Lays out the labels' glyphs for measuring. The test asserts that it loaded before
    // GlyphsOnScreen dereferences it.
    std::shared_ptr<engine::Font> _font =
        engine::Font::Load(std::string(POSEWAY_TEST_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf", 64);
    glm::vec2 _size{0};
};

TEST_P(LabelTest, NoLabelIsDrawnOverTheOverlayAndAWallsLabelIsGoneBeforeItReachesTheRunner) {
    const LabelCase& c = GetParam();
    ASSERT_NE(_font, nullptr);
    Boot();
    World().GetModule<engine::Screen>()->SetSize(c.width, c.height);
    _size = {static_cast<float>(c.width), static_cast<float>(c.height)};
    Autoplay play(*session, c.mode);
    int drawn = 0;
    std::vector<engine::OverlayItem> items;
    // Ends at the result, at the first failure or after 6000 ticks; the check for Result after the
    // loop tells the last case apart.
    while (!log.Contains("Result") && ticks < 6000 && !HasFailure()) {
        Frame();
        if (auto* level = Level(); level && Player()) {
            float runner = Player()->Move().Transform().GetPosition().z;
            for (auto& ref : level->GetBodyPanels()) {
                auto* wall = ref.Get();
                // The gap is positive while the wall is ahead and negative once it has passed, so
                // a label must also stay gone behind the runner.
                if (wall && wall->GetNode().GetPosition().z - runner < LevelPrefabDev::kLabelGoneAt) {
                    EXPECT_EQ(wall->GetLabelAlpha(), 0) << "wall " << wall->PanelIndex() << ", frame " << ticks;
                }
            }
        }
        // Collected after the frame, so that labels and overlay are compared as they stand at the
        // same moment.
        engine::OverlayWalk().Collect(World(), items);
        for (auto* label : World().FindComponents<engine::TextMesh>(false)) {
            engine::Rect glyphs;
            // GlyphsOnScreen comes last because it fills glyphs, which is read below only when it
            // returned true.
            if (!label->IsEnabled() || label->color.w <= 0 || !GlyphsOnScreen(*label, glyphs)) continue;
            ++drawn;
            for (auto& item : items) {
                auto* text = dynamic_cast<engine::Text*>(item.graphic);
                // Skips what cannot be seen: a colour alpha of 0.5 under an item alpha of 0.03
                // gives 0.015. An empty text still has a rectangle but draws nothing in it.
                if (item.graphic->color.w * item.alpha <= 0.02f || (text && text->GetText().empty())) continue;
                engine::Rect r = item.frame.GetScreenRect();
                bool meets = glyphs.x < r.GetMax().x && r.x < glyphs.GetMax().x && glyphs.y < r.GetMax().y &&
                             r.y < glyphs.GetMax().y;
                EXPECT_FALSE(meets) << '"' << label->text << "\" over " << item.graphic->GetNode().GetName()
                                    << ", frame " << ticks;
            }
        }
    }
    EXPECT_TRUE(log.Contains("Result"));
    // Counts each visible label once per frame; with few of them the overlap check would prove
    // little.
    EXPECT_GT(drawn, 100) << "labels were on the screen";
}

INSTANTIATE_TEST_SUITE_P(Stages, LabelTest,
                         ::testing::Values(LabelCase{"PerfectAt9x19_5", Autoplay::Mode::Perfect, 540, 1170},
                                           LabelCase{"PerfectAt9x16", Autoplay::Mode::Perfect, 360, 640},
                                           LabelCase{"WallStopAt9x21", Autoplay::Mode::Idle, 540, 1260},
                                           LabelCase{"MissAt3x4", Autoplay::Mode::Miss, 540, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "engine/render/RenderScaleGovernor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using engine::RenderScaleGovernor;

namespace {

constexpr double kBudget = 1.0 / 60.0;

// A GPU that fills `pixelSeconds` at scale 1 and the rest of a frame in `fixedSeconds`; a frame
// never shows sooner than the display's refresh.
struct FakeScreen {
    double fixedSeconds, pixelSeconds;
    double Work(float scale) const { return fixedSeconds + pixelSeconds * scale * scale; }
    double Interval(float scale) const { return std::max(kBudget, Work(scale)); }
};

// Plays `stages` stages of `frames` frames each; checks every frame that the scale keeps to the bounds.
void Play(RenderScaleGovernor& g, const FakeScreen& screen, int stages, int frames) {
    for (int s = 0; s < stages; ++s) {
        for (int f = 0; f < frames; ++f) {
            float scale = g.GetScale();
            g.AddFrame(screen.Interval(scale), screen.Work(scale));
            ASSERT_GE(g.GetScale(), g.GetFloor());
            ASSERT_LE(g.GetScale(), g.GetCeiling());
        }
        g.EndStage();
    }
}

// Within a stage a change only goes down, a settle and a whole window after the last.
void ExpectNoFlicker(const RenderScaleGovernor& g) {
    const auto& changes = g.GetChanges();
    float before = g.GetCeiling();
    double last = -1e9;
    for (const auto& c : changes) {
        if (!c.atStageEnd) {
            EXPECT_LT(c.scale, before) << "frame " << c.frame;
            EXPECT_GE(c.seconds - last, RenderScaleGovernor::kWindow + RenderScaleGovernor::kSettle - 1e-6)
                << "frame " << c.frame;
        }
        before = c.scale;
        last = c.seconds;
    }
}

struct ScreenCase {
    const char* name;
    FakeScreen screen;
    float floor, ceiling;
    float settlesAtMost, settlesAtLeast;  // where it is after ten stages
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class RenderScaleGovernorTest : public ::testing::TestWithParam<ScreenCase> {};

}  // namespace

TEST_P(RenderScaleGovernorTest, SettlesWhereTheFrameFitsWithoutFlicker) {
    const ScreenCase& c = GetParam();
    RenderScaleGovernor g(c.floor, c.ceiling, kBudget);
    EXPECT_EQ(g.GetScale(), c.ceiling);
    Play(g, c.screen, 10, 1200);
    ExpectNoFlicker(g);
    EXPECT_LE(g.GetScale(), c.settlesAtMost + 1e-4f);
    EXPECT_GE(g.GetScale(), c.settlesAtLeast - 1e-4f);
    if (g.GetScale() > c.floor + 1e-4f) {
        EXPECT_LE(c.screen.Work(g.GetScale()), kBudget * 1.15) << "it stopped while still slow";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RenderScaleGovernorTest,
                         ::testing::Values(
                             // Fast enough at full size: it never leaves the ceiling.
                             ScreenCase{"fast", {0.004, 0.008}, 0.5f, 1, 1, 1},
                             // 0.030 s at full size: the frame fits at about 0.7 of it (0.004 + 0.026 * 0.49 = 0.0167).
                             ScreenCase{"three-to-two", {0.004, 0.026}, 0.5f, 1, 0.75f, 0.6f},
                             // Never fits: it stops at the floor and stays.
                             ScreenCase{"hopeless", {0.030, 0.050}, 0.5f, 1, 0.5f, 0.5f},
                             // A floor that is not a multiple of the step, a ceiling below 1.
                             ScreenCase{"odd-bounds", {0.030, 0.050}, 0.33f, 0.9f, 0.33f, 0.33f},
                             // One fixed scale: nothing to choose.
                             ScreenCase{"fixed", {0.004, 0.026}, 0.8f, 0.8f, 0.8f, 0.8f}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

// Work that drops (the stage got lighter) lets it climb back, a step at each stage's end, but never to a
// scale that already ran slow.
TEST(RenderScaleGovernor, ClimbsOnlyAtStageEndsAndNotBackToASlowScale) {
    RenderScaleGovernor g(0.5f, 1, kBudget);
    Play(g, {0.004, 0.026}, 3, 1200);
    float settled = g.GetScale();
    ASSERT_LT(settled, 1);
    size_t before = g.GetChanges().size();
    Play(g, {0.002, 0.004}, 12, 600);
    ASSERT_GT(g.GetChanges().size(), before);
    for (size_t i = before; i < g.GetChanges().size(); ++i) {
        EXPECT_TRUE(g.GetChanges()[i].atStageEnd);
        EXPECT_GT(g.GetChanges()[i].scale, settled);
    }
    // The lowest scale that ran slow stays out of reach.
    EXPECT_LT(g.GetScale(), 1);
    ExpectNoFlicker(g);
}

// Held or hidden pages give long gaps between frames; those are not slow frames.
TEST(RenderScaleGovernor, LongGapsAndTheStartOfAStageAreNotJudged) {
    RenderScaleGovernor g(0.5f, 1, kBudget);
    for (int i = 0; i < 2000; ++i) g.AddFrame(i % 20 == 0 ? 2.0 : kBudget, 0.002);
    EXPECT_TRUE(g.GetChanges().empty());
    // After a stage's end the next one's first frames (its build) are slow, then it runs in time.
    for (int s = 0; s < 5; ++s) {
        g.EndStage();
        for (double t = 0.2; t <= RenderScaleGovernor::kSettle; t += 0.2) g.AddFrame(0.2, 0.2);
        for (int i = 0; i < 600; ++i) g.AddFrame(kBudget, 0.004);
    }
    EXPECT_TRUE(g.GetChanges().empty());
}

// A slow screen is judged by the second whatever its frame rate: the first step down comes once the
// settle and a window have passed, neither sooner nor some frames later.
TEST(RenderScaleGovernor, JudgesSecondsOfFramesWhateverTheirRate) {
    struct Case {
        const char* name;
        double interval;
    };
    const Case cases[] = {{"30 Hz", 1 / 30.0}, {"12 Hz", 1 / 12.0}, {"5 Hz", 0.2}};
    const double due = RenderScaleGovernor::kSettle + RenderScaleGovernor::kWindow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScaleGovernor g(0.5f, 1, kBudget);
        double seconds = 0;
        while (g.GetChanges().empty() && seconds < 10) {
            g.AddFrame(c.interval, 0.002);
            seconds += c.interval;
        }
        ASSERT_EQ(g.GetChanges().size(), 1u);
        EXPECT_LT(g.GetScale(), 1);
        EXPECT_GE(seconds, due - 1e-6);
        EXPECT_LT(seconds, due + 2 * c.interval + 1e-6);
    }
}

/*
 * Checks where a rectangle lands in screen pixels once canvas scale, anchors, pivot, offsets and
 * local scale are combined, and that a screen point maps back to local units. The tests put nodes
 * under the canvas of a UiTestWorld and compare corners in pixels counted from the screen's
 * bottom-left, with y upwards. None of them steps the world, so layout has to be right as soon as
 * it is read after a change. A parameterised suite covers single rectangles; the separate tests
 * cover nesting, resizing, the inverse mapping and the safe area.
 */
#include "tests/engine/ui/UiTestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using uitest::UiTestWorld;

namespace {

// The tolerance is absolute. Floats near 2000 are about 0.0001 apart, so a thousandth of a pixel
// leaves room for rounding in the scaled cases and still catches a real shift.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// One row of the suite: the inputs for a rectangle directly under the canvas and two opposite
// corners expected from it. Rows are filled by position, so moving or inserting a field shifts the
// values after it. Two corners are enough because no case rotates the rectangle.
struct CornerCase {
    // Also becomes the test's suffix through the lambda at the end of the suite, so GoogleTest
    // needs it unique and made of letters and digits.
    const char* name;
    int screenW, screenH;
    // Weight between two scales: screen width / 1080 at 0 and screen height / 1920 at 1. Between
    // them the scales blend as powers, so 2 and 1 at weight 0.5 give 2^0.5 * 1^0.5 = 1.414, not
    // the average 1.5.
    float match;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    glm::vec2 localPosition{0}, localScale{1};
    glm::vec2 bottomLeft, topRight;  // expected, screen pixels
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CornerCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

// Holds no state, since each case needs a world with its own screen size.
class CornerTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerTest, CornersInScreenPixels) {
    const CornerCase& c = GetParam();
    UiTestWorld ui(c.screenW, c.screenH);
    // The canvas already exists here, so the new weight has to take effect at the next read,
    // without a step.
    ui.GetCanvas().matchWidthOrHeight = c.match;
    Node& n = ui.world.CreateNode("Rect", ui.canvasNode);
    auto& rt = n.AddComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchoredPosition;
    rt.sizeDelta = c.sizeDelta;
    // The local position adds to the place given by the anchors and anchoredPosition instead of
    // replacing it. In the last case the centre is at x = 540 + 100 + 0 and y = 960 + 0 + 50.
    n.SetLocalPosition({c.localPosition, 123});  // z plays no part
    n.SetLocalScale({c.localScale, 1});

    // The corners run clockwise from the bottom-left, so 0 and 2 are opposite. The tests further
    // down read just those two.
    auto corners = rt.GetWorldCorners();
    ExpectNear(corners[0], c.bottomLeft, "bottom-left");
    ExpectNear(corners[1], {c.bottomLeft.x, c.topRight.y}, "top-left");
    ExpectNear(corners[2], c.topRight, "top-right");
    ExpectNear(corners[3], {c.topRight.x, c.bottomLeft.y}, "bottom-right");
}

const float kTall = 2340.0f / 1920.0f;  // height match on a 1080x2340 screen
const float kRoot2 = 1.41421356f;       // half-way match on a 2160x1920 screen

// Inputs are in canvas units against a 1080x1920 reference. StretchedWithMargins: the anchors span
// 1080x1920, sizeDelta cuts that to 980x1720, and scale 0.5 gives 490x860 around (270, 480), so
// (25, 50) to (515, 910). TopRightOnTallScreenMatchingHeight: the pivot corner sits 10 and 20
// units inside the screen corner and the opposite one 10 + 100 and 20 + 50 units, each times
// kTall. LocalPositionAndScaleOnTop: the centre is (640, 1010) and 100 units double to 200 pixels,
// so (540, 910) to (740, 1110).
INSTANTIATE_TEST_SUITE_P(Layouts, CornerTest,
                         ::testing::Values(CornerCase{"CentredAtReference",
                                                      1080,
                                                      1920,
                                                      0,
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {100, 200},
                                                      {0, 0},
                                                      {1, 1},
                                                      {490, 860},
                                                      {590, 1060}},
                                           CornerCase{"CentredAtHalfSize",
                                                      540,
                                                      960,
                                                      0,
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {100, 200},
                                                      {0, 0},
                                                      {1, 1},
                                                      {245, 430},
                                                      {295, 530}},
                                           CornerCase{"StretchedWithMargins",
                                                      540,
                                                      960,
                                                      0,
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {-100, -200},
                                                      {0, 0},
                                                      {1, 1},
                                                      {25, 50},
                                                      {515, 910}},
                                           CornerCase{"BottomLeftOnTallScreenMatchingWidth",
                                                      1080,
                                                      2340,
                                                      0,
                                                      {0, 0},
                                                      {0, 0},
                                                      {0, 0},
                                                      {10, 20},
                                                      {100, 50},
                                                      {0, 0},
                                                      {1, 1},
                                                      {10, 20},
                                                      {110, 70}},
                                           CornerCase{"TopRightOnTallScreenMatchingHeight",
                                                      1080,
                                                      2340,
                                                      1,
                                                      {1, 1},
                                                      {1, 1},
                                                      {1, 1},
                                                      {-10, -20},
                                                      {100, 50},
                                                      {0, 0},
                                                      {1, 1},
                                                      {1080 - 110 * kTall, 2340 - 70 * kTall},
                                                      {1080 - 10 * kTall, 2340 - 20 * kTall}},
                                           CornerCase{"TopLeftPivotHalfWayMatch",
                                                      2160,
                                                      1920,
                                                      0.5f,
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0, 1},
                                                      {0, 0},
                                                      {100, 100},
                                                      {0, 0},
                                                      {1, 1},
                                                      {1080, 960 - 100 * kRoot2},
                                                      {1080 + 100 * kRoot2, 960}},
                                           CornerCase{"HorizontalStretchBottomPivot",
                                                      1080,
                                                      1920,
                                                      0,
                                                      {0, 0.5f},
                                                      {1, 0.5f},
                                                      {0.5f, 0},
                                                      {0, 30},
                                                      {0, 100},
                                                      {0, 0},
                                                      {1, 1},
                                                      {0, 990},
                                                      {1080, 1090}},
                                           CornerCase{"LocalPositionAndScaleOnTop",
                                                      1080,
                                                      1920,
                                                      0,
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {100, 0},
                                                      {100, 100},
                                                      {0, 50},
                                                      {2, 2},
                                                      {540, 910},
                                                      {740, 1110}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parent sets only its size and so relies on default anchors and pivot at the centre. Its 400
// units at scale 0.5 cover 200 pixels around (540, 960), from (440, 860) to (640, 1060).
TEST(RectTransformTest, ChildLaysOutInsideItsScaledParent) {
    UiTestWorld ui;
    Node& parent = ui.world.CreateNode("Parent", ui.canvasNode);
    auto& prt = parent.AddComponent<RectTransform>();
    prt.sizeDelta = {400, 400};
    parent.SetLocalScale({0.5f, 0.5f, 1});
    // The parent's scale reaches the child's size as well as its position: 100 units become 50
    // pixels, so the far corner is (440 + 50, 860 + 50).
    Node& child = ui.AddRect(parent, "Child", {0, 0}, {100, 100});
    // A node without a rectangle fills its parent.
    Node& plain = ui.world.CreateNode("Plain", &parent);
    // 300 + 100 reaches 400, the full width and height of the parent, so this top-right corner
    // must meet the parent's own at (640, 1060). That holds only if the plain node passes the
    // whole rectangle on.
    Node& grandchild = ui.AddRect(plain, "Grandchild", {300, 300}, {100, 100});

    auto corners = child.GetComponent<RectTransform>()->GetWorldCorners();
    ExpectNear(corners[0], {440, 860}, "child bottom-left");
    ExpectNear(corners[2], {490, 910}, "child top-right");
    auto far = grandchild.GetComponent<RectTransform>()->GetWorldCorners();
    ExpectNear(far[2], {640, 1060}, "grandchild top-right");
}

// Reads one component before and after the resize with no step between, so a layout kept from the
// first read must not survive. The corner is (100 + 300, 200 + 400) at scale 1 and half of that at
// 540x960.
TEST(RectTransformTest, ScreenChangeRelaysOutAtOnce) {
    UiTestWorld ui(1080, 1920);
    Node& n = ui.AddRect(*ui.canvasNode, "R", {100, 200}, {300, 400});
    auto& rt = *n.GetComponent<RectTransform>();
    ExpectNear(rt.GetWorldCorners()[2], {400, 600}, "before");
    ui.GetScreen().SetSize(540, 960);
    ExpectNear(rt.GetWorldCorners()[2], {200, 300}, "after");
    // The canvas keeps its reference size in canvas units.
    Rect canvasRect = ui.GetCanvas().GetRectTransform().GetRect();
    // 540 / 0.5 = 1080 and 960 / 0.5 = 1920. Both sides stay put only because the new screen has
    // the same shape as the reference; with another shape at least one would change.
    EXPECT_FLOAT_EQ(canvasRect.width, 1080);
    EXPECT_FLOAT_EQ(canvasRect.height, 1920);
}

TEST(RectTransformTest, ScreenPointToLocalPointRoundTrip) {
    UiTestWorld ui(540, 960);
    // The uneven scale set next would expose swapped axes. With canvas scale 0.5 the panel runs
    // from (50, 150) to (650, 350), as 600 * 2 * 0.5 = 600 and 800 * 0.5 * 0.5 = 200. Its right
    // edge lies beyond the 540-pixel screen, which must not affect the mapping.
    Node& panel = ui.AddRect(*ui.canvasNode, "Panel", {100, 300}, {600, 800});
    panel.SetLocalScale({2, 0.5f, 1});
    auto& rt = *panel.GetComponent<RectTransform>();
    Rect local = rt.GetRect();
    auto corners = rt.GetWorldCorners();
    glm::vec2 p;
    // A fatal check, because p has no value of its own until a call succeeds.
    ASSERT_TRUE(rt.ScreenPointToLocalPoint(corners[0], p));
    ExpectNear(p, local.GetMin(), "bottom-left back to local");
    ASSERT_TRUE(rt.ScreenPointToLocalPoint(corners[2], p));
    ExpectNear(p, local.GetMax(), "top-right back to local");

    // A marker placed at a canvas-local point lands on the screen point it came from.
    Node& cursor = ui.world.CreateNode("Cursor", ui.canvasNode);
    // With default anchors and pivot the marker's local position counts from the canvas centre,
    // the same origin as the canvas-local point. Screen (0, 0) becomes ((0 - 270) / 0.5, (0 - 480)
    // / 0.5) = (-540, -960).
    cursor.AddComponent<RectTransform>().sizeDelta = {20, 20};
    for (glm::vec2 screen : {glm::vec2(0, 0), glm::vec2(123.5f, 456.25f), glm::vec2(540, 960)}) {
        ASSERT_TRUE(ui.GetCanvas().GetRectTransform().ScreenPointToLocalPoint(screen, p));
        cursor.SetLocalPosition({p, 0});
        ExpectNear(cursor.GetComponent<RectTransform>()->GetScreenRect().GetCenter(), screen, "cursor centre");
    }

    // At x scale 0 every local x falls on the same screen x, so the mapping has no inverse and the
    // call must return false.
    panel.SetLocalScale({0, 1, 1});
    EXPECT_FALSE(rt.ScreenPointToLocalPoint({10, 10}, p)) << "a rectangle scaled to nothing has no local point";
}

TEST(RectTransformTest, SafeAreaFromInsetsFollowsResize) {
    UiTestWorld ui(1080, 1920);
    Screen& screen = ui.GetScreen();
    EXPECT_EQ(screen.GetSafeArea(), Rect(0, 0, 1080, 1920));
    // Rect takes x, y, width and height from the bottom-left, so the bottom inset becomes y and
    // the top one only reduces the height: 1080 - 10 - 20 = 1050 and 1920 - 100 - 50 = 1770.
    screen.SetSafeAreaInsets(10, 100, 20, 50);  // left, top, right, bottom
    EXPECT_EQ(screen.GetSafeArea(), Rect(10, 50, 1050, 1770));
    // The insets stay in pixels and are applied again to the new size: 1920 - 30 = 1890 and 1080 -
    // 150 = 930.
    screen.SetSize(1920, 1080);
    EXPECT_EQ(screen.GetSafeArea(), Rect(10, 50, 1890, 930));

    // Anchors from the safe area make a full-screen child span it exactly.
    Node& fit = ui.world.CreateNode("SafeArea", ui.canvasNode);
    auto& rt = fit.AddComponent<RectTransform>();
    const Rect& a = screen.GetSafeArea();
    // Anchors are fractions of the parent, so pixels are divided by the size set above, and the
    // canvas scale drops out. They are fixed once computed and would need working out again after
    // another resize.
    rt.anchorMin = a.GetMin() / glm::vec2(1920, 1080);
    rt.anchorMax = a.GetMax() / glm::vec2(1920, 1080);
    // With zero sizeDelta the rectangle is exactly the span between its anchors.
    rt.sizeDelta = {0, 0};
    auto corners = rt.GetWorldCorners();
    ExpectNear(corners[0], a.GetMin(), "safe bottom-left");
    ExpectNear(corners[2], a.GetMax(), "safe top-right");
}

}  // namespace

/*
 * Injects pointer input into a small UI and checks which components hear of it, in what order and
 * with what data. Injected events wait in a queue until Frame delivers them; the target under the
 * press gets down and up, and then either a click follows or a drag handler at or above the target
 * takes over. PointerProbe and DragProbe record what reaches a node, while ClickCounter listens to
 * a button's own click stream. Tests that use numbers of pixels rely on the rectangles given to
 * AddImage as position and size.
 */
#include "tests/engine/ui/UiTestWorld.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerHandlers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using uitest::UiTestWorld;

namespace {

// Keeps validity and node apart, so that a test can check that an event off every target has
// neither a valid raycast nor a node.
struct Heard {
    std::string kind;
    bool raycastValid;
    Node* raycastNode;
    glm::vec2 position;
};

// Records every pointer event it is told about.
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    std::vector<Heard> heard;

    void OnPointerDown(const PointerEventData& e) override { Record("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Record("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Record("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Record("begin", e); }
    void OnDrag(const PointerEventData& e) override { Record("drag", e); }
    void OnEndDrag(const PointerEventData& e) override { Record("end", e); }

    std::vector<std::string> Kinds() const {
        std::vector<std::string> k;
        for (auto& h : heard) k.push_back(h.kind);
        return k;
    }
    // Adds the comparison result as 0 or 1 for each entry.
    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& h : heard) n += h.kind == kind;
        return n;
    }

private:
    // Copies the fields out of the event, because the tests look at them after the frame that
    // delivered it.
    void Record(const char* kind, const PointerEventData& e) {
        heard.push_back({kind, e.GetCurrentRaycast().IsValid(), e.GetCurrentRaycast().GetNode(), e.GetPosition()});
    }
};

// Only drags, like a touch area.
class DragProbe : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    int begins = 0, drags = 0, ends = 0;
    void OnBeginDrag(const PointerEventData&) override { ++begins; }
    void OnDrag(const PointerEventData&) override { ++drags; }
    void OnEndDrag(const PointerEventData&) override { ++ends; }
};

// The subscribed lambda holds this, so a counter has to stay at the address where it was built for
// as long as the button may click.
struct ClickCounter {
    int clicks = 0;
    rx::Subscription sub;
    explicit ClickCounter(Button& b) : sub(b.OnClick().Subscribe([this](const rx::Unit&) { ++clicks; })) {}
};

TEST(EventSystemTest, ClickOnButtonFiresOnClickOnce) {
    UiTestWorld ui;
    Node& node = ui.AddImage(*ui.canvasNode, "Button", {100, 100}, {200, 100});
    ClickCounter counter(node.AddComponent<Button>());

    // The release lies 10 pixels from the press but still on the button, which spans (100, 100) to
    // (300, 200).
    ui.Events().InjectPointerDown(0, {150, 150});
    ui.Events().InjectPointerUp(0, {160, 150});
    EXPECT_EQ(counter.clicks, 0) << "nothing is delivered before the Input hook";
    ui.Frame();
    EXPECT_EQ(counter.clicks, 1);
    // A second frame without new input shows that delivered events leave the queue and do not
    // click again.
    ui.Frame();
    EXPECT_EQ(counter.clicks, 1);
}

// One press, move and release, with an optional change to the scene before it; expected counts the
// clicks on the first button.
struct ClickCase {
    const char* name;
    std::function<void(Node& button, Node& other)> setup;
    glm::vec2 down, up;
    int expected;
};
// Found by the test framework through the argument's type; failures then show the case's name
// instead of its raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickRuleTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickRuleTest, ClickNeedsPressAndReleaseOnAnInteractableButton) {
    const ClickCase& c = GetParam();
    UiTestWorld ui;
    // Sits between canvas and buttons so that a case can put a group or a drag handler on the
    // button's parent.
    Node& area = ui.AddRect(*ui.canvasNode, "Area", {0, 0}, {1080, 1920});
    Node& button = ui.AddImage(area, "Button", {100, 100}, {200, 100});
    Node& other = ui.AddImage(area, "Other", {500, 100}, {200, 100});
    ClickCounter counter(button.AddComponent<Button>());
    ClickCounter otherCounter(other.AddComponent<Button>());
    // Runs after both buttons have their components, since some cases look the Button up and
    // change it.
    if (c.setup) c.setup(button, other);

    ui.Events().InjectPointerDown(0, c.down);
    // The move comes before the release so that a drag can begin where something handles it.
    // Without a drag handler even a long move keeps the click: "Plain" goes from (150, 150) to
    // (290, 190) and still counts.
    ui.Events().InjectPointerMove(0, c.up);
    ui.Events().InjectPointerUp(0, c.up);
    ui.Frame();
    EXPECT_EQ(counter.clicks, c.expected);
    // Holds for each case, also where the release lands on the other button: a click is not handed
    // over to the node under the release.
    EXPECT_EQ(otherCounter.clicks, 0);
}

// The button spans (100, 100) to (300, 200) and the other one (500, 100) to (700, 200), so (150,
// 400) hits neither. "DragTookOver" moves 20 pixels, past the 10 at which a drag begins, and stays
// on the button: it is the drag that costs the click, not the place of release.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickRuleTest,
    ::testing::Values(ClickCase{"Plain", nullptr, {150, 150}, {290, 190}, 1},
                      ClickCase{"NotInteractable",
                                [](Node& b, Node&) { b.GetComponent<Button>()->SetInteractable(false); },
                                {150, 150},
                                {150, 150},
                                0},
                      ClickCase{"GroupNotInteractable",
                                [](Node& b, Node&) { b.GetParent()->AddComponent<CanvasGroup>().interactable = false; },
                                {150, 150},
                                {150, 150},
                                0},
                      ClickCase{"ReleasedOffTheButton", nullptr, {150, 150}, {150, 400}, 0},
                      ClickCase{"PressedOffReleasedOn", nullptr, {150, 400}, {150, 150}, 0},
                      ClickCase{"ReleasedOnAnotherButton", nullptr, {150, 150}, {550, 150}, 0},
                      ClickCase{"DragTookOver",
                                [](Node& b, Node&) { b.GetParent()->AddComponent<DragProbe>(); },
                                {150, 150},
                                {170, 150},
                                0},
                      ClickCase{"ButtonDisabled",
                                [](Node& b, Node&) { b.GetComponent<Button>()->SetEnabled(false); },
                                {150, 150},
                                {150, 150},
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

// The images overlap from (200, 200) to (400, 400): (300, 300) lies on both, (100, 100) only on
// the lower one.
TEST(EventSystemTest, TopmostTargetWins) {
    UiTestWorld ui;
    Node& below = ui.AddImage(*ui.canvasNode, "Below", {0, 0}, {400, 400});
    Node& above = ui.AddImage(*ui.canvasNode, "Above", {200, 200}, {400, 400});
    auto& belowProbe = below.AddComponent<PointerProbe>();
    auto& aboveProbe = above.AddComponent<PointerProbe>();

    ui.Click({300, 300});
    EXPECT_EQ(aboveProbe.Kinds(), (std::vector<std::string>{"down", "up", "click"}))
        << "the later sibling is drawn on top";
    EXPECT_TRUE(belowProbe.heard.empty());
    ui.Click({100, 100});
    EXPECT_EQ(belowProbe.Count("click"), 1) << "outside the overlap the lower one is hit";

    // Sort order decides between canvases, not scene order: this one comes later in the scene.
    Node& front = ui.world.CreateNode("FrontCanvas");
    front.AddComponent<Canvas>().sortOrder = -1;
    Node& hidden = ui.AddImage(front, "Hidden", {0, 0}, {1080, 1920});
    auto& hiddenProbe = hidden.AddComponent<PointerProbe>();
    ui.Click({300, 300});
    EXPECT_TRUE(hiddenProbe.heard.empty()) << "sort order -1 draws below sort order 0";
    // A changed sort order counts from the next press on, with no rebuilding of the canvas.
    front.GetComponent<Canvas>()->sortOrder = 1;
    ui.Click({300, 300});
    EXPECT_EQ(hiddenProbe.Count("click"), 1);
    // Above got the first click and the one made while the front canvas was at -1, but not the
    // last.
    EXPECT_EQ(aboveProbe.Count("click"), 2);
}

// The change is handed the top node alone; cases that concern the group reach it as the parent.
struct ThroughCase {
    const char* name;
    std::function<void(Node& top)> setup;
};
void PrintTo(const ThroughCase& c, std::ostream* os) { *os << c.name; }

class PassThroughTest : public ::testing::TestWithParam<ThroughCase> {};

// Both images cover the same square and Top comes later, so it would win if the case did not take
// it out of the hit test. The lower node must then get the whole press, release and click, not
// just part of it.
TEST_P(PassThroughTest, PointerReachesWhatLiesBelow) {
    UiTestWorld ui;
    Node& below = ui.AddImage(*ui.canvasNode, "Below", {0, 0}, {400, 400});
    Node& group = ui.AddRect(*ui.canvasNode, "Group", {0, 0}, {400, 400});
    Node& top = ui.AddImage(group, "Top", {0, 0}, {400, 400});
    auto& belowProbe = below.AddComponent<PointerProbe>();
    auto& topProbe = top.AddComponent<PointerProbe>();
    GetParam().setup(top);

    ui.Click({200, 200});
    EXPECT_TRUE(topProbe.heard.empty());
    EXPECT_EQ(belowProbe.Kinds(), (std::vector<std::string>{"down", "up", "click"}));
}

// What counts is the graphic and the nodes above it: in "GraphicDisabled" the node and its probe
// stay active, yet the press falls through because the image no longer takes hits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassThroughTest,
    ::testing::Values(
        ThroughCase{"GroupNotBlockingRaycasts",
                    [](Node& top) { top.GetParent()->AddComponent<CanvasGroup>().blocksRaycasts = false; }},
        ThroughCase{"NotARaycastTarget", [](Node& top) { top.GetComponent<Image>()->raycastTarget = false; }},
        ThroughCase{"GraphicDisabled", [](Node& top) { top.GetComponent<Image>()->SetEnabled(false); }},
        ThroughCase{"NodeInactive", [](Node& top) { top.SetActive(false); }},
        ThroughCase{"ParentInactive", [](Node& top) { top.GetParent()->SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers both moments: a node already inactive is not hit at all, and one turned off later loses a
// drag it had already begun.
TEST(EventSystemTest, InactiveNodeGetsNothing) {
    UiTestWorld ui;
    Node& target = ui.AddImage(*ui.canvasNode, "Target", {0, 0}, {400, 400});
    auto& probe = target.AddComponent<PointerProbe>();
    target.SetActive(false);
    ui.Click({200, 200});
    EXPECT_TRUE(probe.heard.empty());

    // Turned off in the middle of a drag: the rest of the drag is not delivered.
    target.SetActive(true);
    ui.Events().InjectPointerDown(0, {200, 200});
    ui.Events().InjectPointerMove(0, {250, 200});
    ui.Frame();
    EXPECT_EQ(probe.Kinds(), (std::vector<std::string>{"down", "begin", "drag"}));
    target.SetActive(false);
    ui.Events().InjectPointerMove(0, {300, 200});
    // While active, the node would have got another drag, the up and the end; the count must stay
    // at the three events from before.
    ui.Events().InjectPointerUp(0, {300, 200});
    ui.Frame();
    EXPECT_EQ(probe.heard.size(), 3u);
}

// The threshold is measured straight from the press point, not along the path. The three small
// moves add up to far more than 10 pixels, but each ends within 10 of (500, 500), so no drag may
// begin.
TEST(EventSystemTest, DragBeginsAfterTenPixelsFromThePressOncePerDrag) {
    UiTestWorld ui;
    Node& area = ui.AddImage(*ui.canvasNode, "TouchArea", {0, 0}, {1080, 1920});
    auto& probe = area.AddComponent<PointerProbe>();
    EventSystem& events = ui.Events();

    events.InjectPointerDown(0, {500, 500});
    // Wandering about within 10 pixels of the press, though farther than 10 in total.
    events.InjectPointerMove(0, {505, 508});  // 9.43 from the press
    events.InjectPointerMove(0, {495, 492});  // 9.43
    events.InjectPointerMove(0, {509, 504});  // 9.85
    ui.Frame();
    EXPECT_EQ(probe.Kinds(), (std::vector<std::string>{"down"}));

    events.InjectPointerMove(0, {506, 509});  // 10.8: the drag begins, and this move is its first drag
    // Moves in one frame are not merged: this one gives a drag of its own besides the one before
    // it.
    events.InjectPointerMove(0, {600, 600});
    ui.Frame();
    events.InjectPointerMove(0, {700, 600});
    events.InjectPointerUp(0, {700, 600});
    ui.Frame();
    EXPECT_EQ(probe.Kinds(), (std::vector<std::string>{"down", "begin", "drag", "drag", "drag", "up", "end"}))
        << "no click after a drag";
    // The begin event carries the position of the move that crossed the threshold, not that of the
    // press.
    EXPECT_EQ(probe.heard[1].position, glm::vec2(506, 509));

    // A second drag begins again, once.
    probe.heard.clear();
    // The first move is 30 pixels and begins the drag; the second must only continue it. The state
    // of the first drag must therefore be cleared by its release.
    events.InjectPointerDown(0, {100, 100});
    events.InjectPointerMove(0, {100, 130});
    events.InjectPointerMove(0, {100, 160});
    events.InjectPointerUp(0, {100, 160});
    ui.Frame();
    EXPECT_EQ(probe.Count("begin"), 1);
    EXPECT_EQ(probe.Count("end"), 1);
}

// The drag stays with the node that was pressed even when the pointer leaves it, while the raycast
// in each event tells what lies under the pointer at that moment.
TEST(EventSystemTest, DragCarriesTheRaycastUnderThePointerNow) {
    UiTestWorld ui;
    Node& area = ui.AddImage(*ui.canvasNode, "TouchArea", {100, 100}, {200, 200});
    auto& probe = area.AddComponent<PointerProbe>();

    ui.Events().InjectPointerDown(0, {150, 150});
    ui.Events().InjectPointerMove(0, {250, 250});   // still over the area
    ui.Events().InjectPointerMove(0, {800, 1500});  // off every target
    ui.Events().InjectPointerUp(0, {810, 1490});
    ui.Frame();

    // An assertion that stops the test, since the checks below index into the list: 1 is the
    // begin, 3 the drag off the area, 5 the end.
    ASSERT_EQ(probe.Kinds(), (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "end"}));
    EXPECT_TRUE(probe.heard[1].raycastValid);
    EXPECT_EQ(probe.heard[1].raycastNode, &area);
    EXPECT_FALSE(probe.heard[3].raycastValid) << "a drag off every target";
    const Heard& end = probe.heard[5];
    EXPECT_FALSE(end.raycastValid) << "released off every target";
    EXPECT_EQ(end.raycastNode, nullptr);
    EXPECT_EQ(end.position, glm::vec2(810, 1490));
}

// The press lands on the button, which does not take drags, so the search goes up through its
// parents and stops at the first handler. Outer has one as well and must hear nothing.
TEST(EventSystemTest, DragGoesToTheNearestHandlerAboveThePressedTarget) {
    UiTestWorld ui;
    Node& outer = ui.AddRect(*ui.canvasNode, "Outer", {0, 0}, {1080, 1920});
    auto& outerDrag = outer.AddComponent<DragProbe>();
    Node& panel = ui.AddRect(outer, "Panel", {0, 0}, {1080, 1920});
    auto& panelDrag = panel.AddComponent<DragProbe>();
    Node& button = ui.AddImage(panel, "Button", {100, 100}, {200, 100});
    auto& b = button.AddComponent<Button>();
    ClickCounter counter(b);

    ui.Events().InjectPointerDown(0, {150, 150});
    ui.Frame();
    EXPECT_TRUE(b.IsPressed());
    // 50 pixels from the press, enough to begin a drag; the same move also counts as its first
    // drag.
    ui.Events().InjectPointerMove(0, {150, 200});
    ui.Frame();
    EXPECT_EQ(panelDrag.begins, 1);
    EXPECT_EQ(panelDrag.drags, 1);
    EXPECT_EQ(outerDrag.begins + outerDrag.drags, 0);
    EXPECT_FALSE(b.IsPressed()) << "the drag takes the press away from the button";
    // Going back onto the button before the release does not restore the click: once a drag has
    // taken the press, it is lost until the next one.
    ui.Events().InjectPointerMove(0, {150, 150});
    ui.Events().InjectPointerUp(0, {150, 150});
    ui.Frame();
    EXPECT_EQ(panelDrag.ends, 1);
    EXPECT_EQ(counter.clicks, 0);
}

// With two moves queued in one frame the later position stands, and moving alone must not count as
// pressing.
TEST(EventSystemTest, PointerPositionFollowsMovesWithoutAPress) {
    UiTestWorld ui;
    ui.Events().InjectPointerMove(0, {12.5f, 34});
    ui.Events().InjectPointerMove(0, {56, 78.25f});
    ui.Frame();
    EXPECT_EQ(ui.Events().GetPointerPosition(), glm::vec2(56, 78.25f));
    EXPECT_FALSE(ui.Events().IsPointerDown(0));
}

TEST(EventSystemTest, HandlerMayDeactivateItsOwnNode) {
    UiTestWorld ui;
    Node& node = ui.AddImage(*ui.canvasNode, "Run", {0, 0}, {400, 400});
    // Added before the probe on purpose: the button's click handler then runs first and hides the
    // node before the probe's turn comes.
    auto& button = node.AddComponent<Button>();
    auto& probe = node.AddComponent<PointerProbe>();
    int clicks = 0;
    // Kept in a variable so that the subscription lives until the test ends.
    auto sub = button.OnClick().Subscribe([&](const rx::Unit&) {
        ++clicks;
        node.SetActive(false);
    });
    ui.Click({200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe.Count("click"), 0) << "a handler after the one that hid the node is not called";
    // The node is inactive now, so this press no longer hits it and the count stays at 1.
    ui.Click({200, 200});
    EXPECT_EQ(clicks, 1);
}

}  // namespace

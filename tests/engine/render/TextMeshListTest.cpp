// The world's list of enabled labels follows them as they are switched on and
// off, as their nodes come and go, and takes in those enabled before it.
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace engine;

namespace {

// One row of the test. `change` runs after the label exists, and `attachFirst` decides whether the
// list hears that change as it happens or has to find its result when it is attached later.
struct ListCase {
    const char* name;
    bool attachFirst;  // the list before the label, or after
    std::function<void(World&, Node&, TextMesh&)> change;
    bool listed;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class TextMeshListTest : public ::testing::TestWithParam<ListCase> {};

// Compares addresses and never reads through the pointer. In the Destroyed cases the label is
// already gone when this is asked.
bool Lists(const TextMeshList& list, const TextMesh* label) {
    return std::find(list.Get().begin(), list.Get().end(), label) != list.Get().end();
}

}  // namespace

TEST_P(TextMeshListTest, HoldsExactlyTheEnabledLabelsOnActiveNodes) {
    const ListCase& c = GetParam();
    World world;
    // With the list attached here, it has to follow the label from birth. Otherwise the attach
    // further down is the first one and has to collect the labels that already exist.
    if (c.attachFirst) world.AttachModule<TextMeshList>();
    Node& parent = world.CreateNode("Parent");
    Node& node = world.CreateNode("Label", &parent);
    auto& label = node.AddComponent<TextMesh>();
    world.CreateNode("Other").AddComponent<TextMesh>();
    c.change(world, node, label);
    // Attaching a module twice gives back the first one, so this line either makes the list or
    // just fetches the one attached above.
    auto& list = world.AttachModule<TextMeshList>();
    EXPECT_EQ(Lists(list, &label), c.listed);
    // The other label is always there, and nothing is listed twice.
    EXPECT_EQ(list.Get().size(), c.listed ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TextMeshListTest,
    ::testing::Values(
        ListCase{"EnabledBeforeTheList", false, [](World&, Node&, TextMesh&) {}, true},
        ListCase{"EnabledAfterTheList", true, [](World&, Node&, TextMesh&) {}, true},
        ListCase{"SwitchedOff", true, [](World&, Node&, TextMesh& t) { t.SetEnabled(false); }, false},
        ListCase{"SwitchedOffBeforeTheList", false, [](World&, Node&, TextMesh& t) { t.SetEnabled(false); }, false},
        ListCase{"SwitchedOffAndOnAgain", true,
                 [](World&, Node&, TextMesh& t) {
                     // Going off and on again must leave one entry: a second one would make the
                     // size 3 instead of 2.
                     t.SetEnabled(false);
                     t.SetEnabled(true);
                 },
                 true},
        ListCase{"ParentDeactivated", true, [](World&, Node& n, TextMesh&) { n.GetParent()->SetActive(false); }, false},
        ListCase{"ParentDeactivatedBeforeTheList", false,
                 [](World&, Node& n, TextMesh&) { n.GetParent()->SetActive(false); }, false},
        ListCase{"ParentBackOn", true,
                 [](World&, Node& n, TextMesh&) {
                     // The label's own enabled flag is not touched. It leaves the list and returns
                     // through its parent's state alone.
                     n.GetParent()->SetActive(false);
                     n.GetParent()->SetActive(true);
                 },
                 true},
        ListCase{"Destroyed", true, [](World& w, Node& n, TextMesh&) { w.DestroyImmediate(*n.GetParent()); }, false},
        ListCase{"DestroyedAtTheFrameEnd", true,
                 [](World& w, Node&, TextMesh& t) {
                     // Destroy waits for the end of the frame, so without the step the label would
                     // still be listed.
                     w.Destroy(t);
                     w.Step(1.0f / 60);
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

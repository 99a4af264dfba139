// What the scene does during play without touching the heap. operator new is
// counted in this binary; only the calls between two readings are judged.
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<long long> gAllocations{0};

void* Allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

template <class F>
long long AllocationsIn(F&& f) {
    long long before = gAllocations.load(std::memory_order_relaxed);
    f();
    return gAllocations.load(std::memory_order_relaxed) - before;
}

// Looked up by the first cast; the types below exist only here, so that their
// numbers come after the table was made.
struct Marked {
    virtual ~Marked() = default;
    int mark = 7;
};
struct Loaded : Component, Marked {};
struct LoadedLater : Component {
    int padding = 0;
};
struct MarkedLater : LoadedLater, Marked {};

TEST(SceneAllocation, ACastToATypeNumberedAfterItsTableWasMadeAllocatesNothing) {
    World world;
    Node& early = world.CreateNode("early");
    early.AddComponent<Loaded>();
    ASSERT_NE(early.GetComponent<Marked>(), nullptr);  // the table for Marked is in use
    Node& late = world.CreateNode("late");
    auto& marked = late.AddComponent<MarkedLater>();
    auto& plain = late.GetWorld().CreateNode("plain").AddComponent<LoadedLater>();

    Marked* found = nullptr;
    Marked* none = &marked;
    EXPECT_EQ(AllocationsIn([&] {
                  found = late.GetComponent<Marked>();
                  none = plain.GetComponent<Marked>();
              }),
              0);
    EXPECT_EQ(found, static_cast<Marked*>(&marked));
    EXPECT_EQ(found->mark, 7);
    EXPECT_EQ(none, nullptr);
}

// A figure sent on from marker to marker, as the shadow guide is: the marker it
// leaves hands its room on, so no hop allocates, backwards or forwards.
TEST(SceneAllocation, AnOnlyChildHoppingBetweenChildlessParentsAllocatesNothing) {
    World world;
    std::vector<Node*> markers;
    for (int i = 0; i < 4; ++i) markers.push_back(&world.CreateNode("marker" + std::to_string(i)));
    Node& figure = world.CreateNode("figure");
    figure.SetParent(markers[0]);
    const int hops[] = {1, 2, 3, 2, 0};
    for (int to : hops) {
        EXPECT_EQ(AllocationsIn([&] { figure.SetParent(markers[static_cast<size_t>(to)]); }), 0) << "to " << to;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(markers[static_cast<size_t>(i)]->GetChildCount(), i == to ? 1u : 0u) << "to " << to;
        EXPECT_EQ(figure.GetParent(), markers[static_cast<size_t>(to)]);
    }
}

// Handing room on must never hand children on: a parent that keeps some, or a
// new parent that has some (with less room than the old one had), keeps its own in order.
TEST(SceneAllocation, HandingRoomOnKeepsEveryParentsChildren) {
    struct Case {
        int leftBehind, waiting;
    };
    for (Case c : {Case{0, 0}, Case{0, 1}, Case{0, 2}, Case{2, 0}, Case{1, 1}}) {
        World world;
        Node& from = world.CreateNode("from");
        Node& to = world.CreateNode("to");
        Node& mover = world.CreateNode("mover");
        mover.SetParent(&from);
        // Room for four below `from`, of which only the movers and those left behind stay.
        std::vector<Node*> others;
        for (int i = 0; i < 3; ++i) {
            others.push_back(&world.CreateNode("stays" + std::to_string(i)));
            others.back()->SetParent(&from);
        }
        for (size_t i = static_cast<size_t>(c.leftBehind); i < others.size(); ++i) others[i]->SetParent(nullptr);
        for (int i = 0; i < c.waiting; ++i) world.CreateNode("waits" + std::to_string(i)).SetParent(&to);
        mover.SetParent(&to);
        std::string label = std::to_string(c.leftBehind) + " left, " + std::to_string(c.waiting) + " waiting";
        ASSERT_EQ(from.GetChildCount(), static_cast<size_t>(c.leftBehind)) << label;
        for (int i = 0; i < c.leftBehind; ++i)
            EXPECT_EQ(from.GetChild(static_cast<size_t>(i)).GetName(), "stays" + std::to_string(i)) << label;
        ASSERT_EQ(to.GetChildCount(), static_cast<size_t>(c.waiting + 1)) << label;
        for (int i = 0; i < c.waiting; ++i)
            EXPECT_EQ(to.GetChild(static_cast<size_t>(i)).GetName(), "waits" + std::to_string(i)) << label;
        EXPECT_EQ(&to.GetChild(static_cast<size_t>(c.waiting)), &mover) << label;
    }
}

}  // namespace

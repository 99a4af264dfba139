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

}  // namespace

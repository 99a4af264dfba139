/*
 * Checks that pools hand returned objects out again before making new ones, and what Dispose does
 * to idle and to still rented objects. ObjectPool is tested with callbacks that count their calls,
 * NodePool with real nodes in a World, where returning hides a node and renting shows it.
 */
#include "engine/pool/NodePool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct Item {
    int id;
};

struct Counts {
    int made = 0, rented = 0, returned = 0, disposed = 0;
};

// The callbacks hold n by reference, so the Counts must outlive the pool. Items are numbered from
// 1 in the order they are made.
ObjectPool<std::shared_ptr<Item>> MakePool(Counts& n) {
    using P = std::shared_ptr<Item>;
    return ObjectPool<P>({[&n] { return std::make_shared<Item>(Item{++n.made}); },
                          [&n](P&) { ++n.rented; },
                          [&n](P&) { ++n.returned; },
                          [&n](P&) { ++n.disposed; },
                          {}});
}

struct Effect : Component {};

}  // namespace

TEST(ObjectPool, AfterTheFirstReturnRentingCreatesNothing) {
    Counts n;
    auto pool = MakePool(n);
    auto first = pool.Rent();
    EXPECT_EQ(pool.GetCreatedCount(), 1);
    EXPECT_EQ(pool.GetActiveCount(), 1);
    pool.Return(first);
    EXPECT_EQ(pool.GetInactiveCount(), 1);
    for (int i = 0; i < 3; ++i) {
        auto again = pool.Rent();
        EXPECT_EQ(again, first);
        pool.Return(again);
    }
    EXPECT_EQ(n.made, 1);
    // One of the two takes the idle object, the other has to be created.
    auto a = pool.Rent(), b = pool.Rent();
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.GetCreatedCount(), 2);
    EXPECT_EQ(pool.GetActiveCount(), 2);
    EXPECT_EQ(pool.GetInactiveCount(), 0);
    // 1 first rent, 3 in the loop and 2 at the end; the returns are 1 and 3.
    EXPECT_EQ(n.rented, 6);
    EXPECT_EQ(n.returned, 4);
}

TEST(ObjectPool, DisposeEndsIdleObjectsAndLaterReturns) {
    Counts n;
    auto pool = MakePool(n);
    auto a = pool.Rent(), b = pool.Rent();
    pool.Return(a);
    LogCapture log;
    // A second return of the same object logs one line and does not make it idle twice.
    pool.Return(a);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(pool.GetInactiveCount(), 1);
    pool.Dispose();
    EXPECT_EQ(n.disposed, 1);
    EXPECT_EQ(pool.GetInactiveCount(), 0);
    // Returned after Dispose, b is disposed of at once instead of being kept.
    pool.Return(b);
    EXPECT_EQ(n.disposed, 2);
    EXPECT_EQ(pool.GetInactiveCount(), 0);
}

TEST(NodePool, HidesReturnedNodesReusesThemAndDestroysThemOnDispose) {
    World w;
    Node& parent = w.CreateNode("effects");
    int made = 0;
    NodePool<Effect> pool([&]() -> Effect& {
        ++made;
        return w.CreateNode("effect", &parent).AddComponent<Effect>();
    });
    Effect* a = pool.Rent();
    Effect* b = pool.Rent();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->GetNode().IsActiveSelf());
    pool.Return(*a);
    EXPECT_FALSE(a->GetNode().IsActiveSelf());
    EXPECT_EQ(pool.Rent(), a);
    EXPECT_TRUE(a->GetNode().IsActiveSelf());
    EXPECT_EQ(made, 2);

    pool.Return(*a);
    pool.Return(*b);
    Ref<Effect> ra(*a), rb(*b);
    pool.Dispose();
    // Dispose only schedules the destruction; the references turn empty in the next Step.
    EXPECT_TRUE(ra);
    w.Step(0.02f);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_EQ(parent.GetChildCount(), 0u);
}

// Rent must not hand out the dead instance: it makes a second one, and the idle count drops to 0.
TEST(NodePool, AnIdleInstanceDestroyedElsewhereIsReplaced) {
    World w;
    NodePool<Effect> pool([&]() -> Effect& { return w.CreateNode("effect").AddComponent<Effect>(); });
    Effect* a = pool.Rent();
    pool.Return(*a);
    w.DestroyImmediate(a->GetNode());
    Effect* fresh = pool.Rent();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->GetNode().IsActiveSelf());
    EXPECT_EQ(pool.GetCreatedCount(), 2);
    EXPECT_EQ(pool.GetInactiveCount(), 0);
}

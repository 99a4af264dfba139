/*
 * Checks the push streams by logging what observers hear and comparing the whole log, order
 * included. Values enter through a Subject, ReactiveProperty or CallbackList, pass through
 * operators such as Take or Merge, and reach callbacks before the call that sent them returns. A
 * Subscription owns its place in the source: dropping, overwriting or disposing it ends delivery,
 * so the tests keep each one in a variable or a bag. Much of the checking is about changes made in
 * the middle of a delivery and about operators letting go of their sources once they complete.
 */
#include "engine/rx/Rx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine::rx;

namespace {

// A cold stream that counts its subscriptions and disposals.
struct CountingSource {
    Subject<int> subject;
    int subscribed = 0;
    int disposed = 0;
    // Each subscription runs the lambda anew, so `subscribed` counts real upstream subscriptions
    // and not calls of this method. The lambda holds `this`, so the source must outlive the stream
    // and its subscriptions.
    Observable<int> AsObservable() {
        return Observable<int>([this](Observer<int> o) {
            ++subscribed;
            auto inner = subject.Subscribe(o);
            // The inner subscription moves into shared storage, so it lives as long as this
            // closure does and the closure can still be copied. The count goes up before the
            // subject lets go of the observer.
            return Subscription([this, s = std::make_shared<Subscription>(std::move(inner))] {
                ++disposed;
                s->Dispose();
            });
        });
    }
};

}  // namespace

// The "after" entry proves that OnNext returns only once both observers have run: a queued
// delivery would put it before "a1".
TEST(Subject, DeliversSynchronouslyInSubscriptionOrder) {
    Subject<int> s;
    std::vector<std::string> log;
    auto a = s.Subscribe([&](int v) { log.push_back("a" + std::to_string(v)); });
    auto b = s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    s.OnNext(1);
    log.push_back("after");
    s.OnNext(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "after", "a2", "b2"}));
}

TEST(Subject, DisposedDuringDeliveryIsNotCalledAndNewcomerHearsNextValue) {
    Subject<int> s;
    std::vector<std::string> log;
    // Declared before `a`, whose callback reaches both. An empty subscription counts as disposed,
    // which is how the callback knows that `late` has not been made yet.
    Subscription b, late;
    auto a = s.Subscribe([&](int v) {
        log.push_back("a" + std::to_string(v));
        b.Dispose();
        if (late.IsDisposed()) late = s.Subscribe([&](int w) { log.push_back("late" + std::to_string(w)); });
    });
    b = s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    // During 1, `a` ends `b` before its turn and adds `late`, which has to wait. During 2, `a` and
    // `late` hear the value, and ending `b` a second time changes nothing.
    s.OnNext(1);
    s.OnNext(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "late2"}));
}

TEST(Subject, SelfDisposalAndCompletion) {
    Subject<int> s;
    int heard = 0, completed = 0;
    // Declared apart from its assignment so that the callback can name the subscription it belongs
    // to.
    Subscription self;
    self = s.Subscribe([&](int) {
        ++heard;
        self.Dispose();
    });
    auto other = s.Subscribe([](int) {}, [&] { ++completed; });
    s.OnNext(1);
    s.OnNext(2);
    s.OnCompleted();
    s.OnNext(3);
    // Subscribing to a subject that has completed delivers the completion at once and no value.
    // That brings `completed` to 2, one from `other` and one from here, while `heard` stays at 1.
    auto afterEnd = s.Subscribe([&](int) { ++heard; }, [&] { ++completed; });
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(s.HasObservers());
}

// Delivery walks the live list: what an observer does to the subject in the
// middle of it must neither skip nor repeat the others, nor reach newcomers.
TEST(Subject, ChangesDuringDeliveryReachOnlyWhoseTurnIsRight) {
    Subject<int> s;
    std::vector<std::string> log;
    std::vector<Subscription> added;
    Subscription a, b, c;
    a = s.Subscribe([&](int v) {
        log.push_back("a" + std::to_string(v));
        if (v == 1) {
            // The callback goes on using its captures after ending itself, so the subject must
            // keep the closure alive until the call returns.
            a.Dispose();  // itself, first in the list
            // The subscription is stored because dropping the returned one would end the newcomer
            // before it heard anything.
            added.push_back(s.Subscribe([&](int w) { log.push_back("n" + std::to_string(w)); }));
            s.OnNext(10);  // nested: b and c hear it, not the newcomer's first turn yet
        }
    });
    b = s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    c = s.Subscribe([&](int v) {
        log.push_back("c" + std::to_string(v));
        // Completing in the middle of 2 ends the newcomer before its turn, so the log has no "n2",
        // and the later 3 reaches no one.
        if (v == 2) s.OnCompleted();
    });
    // The newcomer joins while 1 is under way and so misses it, but it is in the list when the
    // nested 10 starts. After the nested round the outer one goes on with `b` and `c`, which gives
    // "b10 c10 n10" before "b1 c1".
    s.OnNext(1);
    s.OnNext(2);
    s.OnNext(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b10", "c10", "n10", "b1", "c1", "b2", "c2"}));
    EXPECT_FALSE(s.HasObservers());
}

TEST(Operators, TakeCompletesAndLetsGoOfTheSource) {
    CountingSource src;
    std::vector<int> got;
    int completed = 0;
    auto sub = src.AsObservable().Take(2).Subscribe([&](int v) { got.push_back(v); }, [&] { ++completed; });
    // The second value both passes and completes the stream, which disposes the upstream once. 3
    // and 4 then find no observer.
    for (int i = 1; i <= 4; ++i) src.subject.OnNext(i);
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(src.disposed, 1);
    EXPECT_FALSE(src.subject.HasObservers());
}

TEST(Operators, TakeOfAValueDeliveredOnSubscribe) {
    ReactiveProperty<int> p(7);
    std::vector<int> got;
    // The 7 arrives while Take is still inside its own call to subscribe, before it holds an
    // upstream subscription it could end. It has to end that one as soon as it gets it, or the 8
    // below could come through.
    auto sub = p.AsObservable().Take(1).Subscribe([&](int v) { got.push_back(v); });
    p.SetValue(8);
    EXPECT_EQ(got, (std::vector<int>{7}));
}

TEST(Operators, PairwiseAndDistinctUntilChanged) {
    Subject<int> s;
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> distinct;
    auto a = s.AsObservable().Pairwise().Subscribe([&](const std::pair<int, int>& p) { pairs.push_back(p); });
    auto b = s.AsObservable().DistinctUntilChanged().Subscribe([&](int v) { distinct.push_back(v); });
    // Five values give four pairs, since the first has nothing before it. DistinctUntilChanged
    // compares with the previous value only, so the last 1 passes although a 1 came earlier.
    for (int v : {1, 1, 2, 2, 1}) s.OnNext(v);
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
    EXPECT_EQ(distinct, (std::vector<int>{1, 2, 1}));
}

TEST(Operators, TakeUntilEndsBothSubscriptions) {
    CountingSource src;
    Subject<int> stop;
    std::vector<int> got;
    int completed = 0;
    auto sub = src.AsObservable()
                   .TakeUntil(stop.AsObservable())
                   .Subscribe([&](int v) { got.push_back(v); }, [&] { ++completed; });
    src.subject.OnNext(1);
    // The value sent does not matter, only that one arrives. It completes the result and drops
    // both the source and the stop stream.
    stop.OnNext(0);
    src.subject.OnNext(2);
    EXPECT_EQ(got, (std::vector<int>{1}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(src.subject.HasObservers());
    EXPECT_FALSE(stop.HasObservers());
}

TEST(Operators, TakeUntilAStopThatFiresOnSubscribe) {
    CountingSource src;
    // Like a reactive value: subscribes, then delivers its current value at once.
    Subject<int> stop;
    // Delivers before it returns its subscription, so TakeUntil is told to stop before it has
    // anything to dispose of.
    Observable<int> stopAtOnce([&](Observer<int> o) {
        auto s = stop.Subscribe(o);
        o.OnNext(0);
        return s;
    });
    int heard = 0, completed = 0;
    auto sub = src.AsObservable().TakeUntil(stopAtOnce).Subscribe([&](int) { ++heard; }, [&] { ++completed; });
    src.subject.OnNext(1);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(completed, 1);
    // Zero shows that the stop stream is subscribed first and that the source is left alone once
    // the stop has fired. The stop's own subscription, handed over late, must still be ended.
    EXPECT_EQ(src.subscribed, 0);
    EXPECT_FALSE(stop.HasObservers());
}

TEST(Operators, MergeInterleavesAndCompletesAfterAll) {
    Subject<int> a, b;
    std::vector<int> got;
    int completed = 0;
    auto sub =
        Merge(a.AsObservable(), b.AsObservable()).Subscribe([&](int v) { got.push_back(v); }, [&] { ++completed; });
    a.OnNext(1);
    b.OnNext(2);
    a.OnCompleted();
    // One finished input does not finish the merge: `b` can still deliver its 3.
    EXPECT_EQ(completed, 0);
    b.OnNext(3);
    b.OnCompleted();
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(completed, 1);

    int emptyCompleted = 0;
    // With no inputs there is no completion to wait for, so the merge completes as it is
    // subscribed.
    auto none = Merge(std::vector<Observable<int>>{}).Subscribe([](int) {}, [&] { ++emptyCompleted; });
    EXPECT_EQ(emptyCompleted, 1);
}

TEST(Operators, PublishSharesOneUpstreamFromConnect) {
    CountingSource src;
    auto shared = Publish(src.AsObservable());
    std::vector<std::string> log;
    auto a = shared.Subscribe([&](int v) { log.push_back("a" + std::to_string(v)); });
    auto b = shared.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    // Sent before Connect, so nothing listens upstream yet and the 0 is lost, not stored for
    // later.
    src.subject.OnNext(0);
    EXPECT_EQ(src.subscribed, 0);
    auto connection = shared.Connect();
    src.subject.OnNext(1);
    // Disposing the connection ends the one upstream subscription for both observers, though `a`
    // and `b` themselves are still held.
    connection.Dispose();
    src.subject.OnNext(2);
    EXPECT_EQ(src.subscribed, 1);
    EXPECT_EQ(src.disposed, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
}

TEST(ReactiveProperty, NotifiesOnChangeOnlyUnlessForced) {
    ReactiveProperty<int> p(1);
    std::vector<int> all, later;
    auto a = p.Subscribe([&](int v) { all.push_back(v); });
    // Leaves out the value held at the time of subscribing, so `later` has no leading 1 but hears
    // the same changes as `all`.
    auto b = p.SkipLatestValueOnSubscribe().Subscribe([&](int v) { later.push_back(v); });
    // Setting an equal value is silent. `all` gets 1 on subscribing, 2 from the real change and 2
    // again from the forced one; the plain repeat of 2 adds nothing.
    p.SetValue(1);
    p.SetValue(2);
    p.SetValue(2);
    p.SetValueAndForceNotify(2);
    EXPECT_EQ(all, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(later, (std::vector<int>{2, 2}));
    EXPECT_EQ(p.Value(), 2);
}

TEST(ReactiveProperty, CompletedPropertyKeepsItsValueAndTellsNoOne) {
    ReactiveProperty<int> p(1);
    std::vector<int> heard;
    int completed = 0;
    auto a = p.AsObservable().Subscribe([&](int v) { heard.push_back(v); }, [&] { ++completed; });
    p.Complete();
    // The value is still stored after completion but not announced. A late subscriber is told of
    // the completion and not of the 5.
    p.SetValue(5);
    auto late = p.AsObservable().Subscribe([&](int v) { heard.push_back(v); }, [&] { ++completed; });
    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(p.Value(), 5);
}

TEST(SubscriptionBag, EndsEverythingAndLaterAdditionsAtOnce) {
    Subject<int> s;
    int heard = 0;
    SubscriptionBag bag;
    s.Subscribe([&](int) { ++heard; }).AddTo(bag);
    s.Subscribe([&](int) { ++heard; }).AddTo(bag);
    s.OnNext(0);
    // Clear ends what the bag holds but leaves it open for more, while Dispose also closes it:
    // what is added afterwards ends on the spot. `heard` stays at the 2 from the first OnNext.
    bag.Clear();
    s.OnNext(0);
    EXPECT_EQ(heard, 2);
    s.Subscribe([&](int) { ++heard; }).AddTo(bag);
    bag.Dispose();
    s.Subscribe([&](int) { ++heard; }).AddTo(bag);
    s.OnNext(0);
    EXPECT_EQ(heard, 2);
    EXPECT_FALSE(s.HasObservers());
}

TEST(Subscription, MoveEndsTheOverwrittenOne) {
    Subject<int> s;
    int a = 0, b = 0;
    Subscription sub = s.Subscribe([&](int) { ++a; });
    // Assigning over a live subscription ends the old one, so `a` never counts. Moving the new one
    // into the inner scope below ends it at the closing brace, before the second OnNext.
    sub = s.Subscribe([&](int) { ++b; });
    s.OnNext(0);
    { Subscription scoped = std::move(sub); }
    s.OnNext(0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(CallbackList, ListenerAddedDuringInvokeHearsTheNextOne) {
    CallbackList<int> list;
    std::vector<int> got;
    Subscription added;
    Subscription first = list.AddListener([&](int v) {
        got.push_back(v);
        // The guard adds the second listener once. It misses the 1 being delivered and answers the
        // 2 with 20, after the first listener.
        if (added.IsDisposed()) added = list.AddListener([&](int w) { got.push_back(w * 10); });
    });
    list.Invoke(1);
    list.Invoke(2);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 20}));
}

TEST(CallbackList, AListenerLastsAsLongAsItsSubscription) {
    auto list = std::make_unique<CallbackList<int>>();
    std::vector<std::string> got;
    Subscription second;
    // The first ends the second during the call; the third goes first by its order.
    Subscription first = list->AddListener([&](int v) {
        got.push_back("first " + std::to_string(v));
        second.Dispose();
    });
    second = list->AddListener([&](int v) { got.push_back("second " + std::to_string(v)); });
    // The lower order puts it ahead of listeners added earlier with the default order.
    Subscription third = list->AddListener([&](int v) { got.push_back("third " + std::to_string(v)); }, -1);
    list->Invoke(1);
    // Assigning an empty subscription removes the listener. Only the third is left, which is what
    // the count of 1 below confirms.
    first = {};
    list->Invoke(2);
    EXPECT_EQ(got, (std::vector<std::string>{"third 1", "first 1", "third 2"}));
    EXPECT_EQ(list->Count(), 1u);
    // Ending one after the list is gone is safe.
    list.reset();
    third.Dispose();
}

/*
 * Checks the streams tied to a world's frames and to the life of its nodes and components. A test
 * makes a World, subscribes to a stream, advances time with Step and compares the frame numbers at
 * which values arrived. Time moves only through Step, so a wait in seconds becomes an exact number
 * of frames. The later tests send values by hand through a Subject and check that destroying or
 * disabling an owner ends the stream.
 */
#include "engine/scene/SceneStreams.h"

#include "engine/rx/Subject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Fifty frames make one second at time scale 1, and the expected frame numbers below are worked
// out from that.
constexpr float kStreamsDt = 0.02f;

// Marks when component updates run, compared with the stream ticks. `log` must be set before the
// first step, as Update follows it unchecked.
struct Ticker : Component {
    std::vector<std::string>* log = nullptr;
    void Update() { log->push_back("update"); }
};

struct Plain : Component {};

// Frames at which a stream delivered, and whether it completed.
struct Heard {
    std::vector<int64_t> frames;
    bool completed = false;
    // Keeps the stream subscribed for as long as this object lives.
    rx::Subscription sub;

    // The callbacks hold `this` and the world, so this object must stay where it is while
    // subscribed. A second call would replace the first subscription.
    template <class T>
    void Listen(World& w, rx::Observable<T> stream) {
        sub = stream.Subscribe([this, &w](const T&) { frames.push_back(w.GetFrameCount()); },
                               [this] { completed = true; });
    }
};

void Steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kStreamsDt);
}

}  // namespace

TEST(SceneStreams, EveryUpdateTicksInTheUpdateHooks) {
    World w;
    std::vector<std::string> log;
    w.CreateNode("n").AddComponent<Ticker>().log = &log;
    auto hook = w.AddHook(FrameHook::Update, [&] { log.push_back("hook"); });
    rx::Subscription late;
    auto first = EveryUpdate(w).Subscribe([&](const rx::Unit&) {
        log.push_back("tick");
        if (late.IsDisposed()) late = EveryUpdate(w).Subscribe([&](const rx::Unit&) { log.push_back("late"); });
    });
    Steps(w, 2);
    // Ticks come after the components' own updates and before the plain hook, even though that
    // hook was added first. `late` is added during a tick of frame 1 and so first ticks in frame
    // 2, still ahead of the hook.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "tick", "hook", "update", "tick", "late", "hook"}));
}

TEST(SceneStreams, TimerFiresOnceAfterScaledSecondsThenCompletes) {
    struct Case {
        double seconds;
        float scale;
        int64_t frame;
    };
    // The timer starts in frame 1. At scale 1, 0.1 s is 5 frames, giving frame 6; at half scale it
    // is 10, giving 11. Zero seconds still waits for the next frame, and 1 s is 50 frames, giving
    // 51.
    for (const Case& c : {Case{0.1, 1, 6}, Case{0.1, 0.5f, 11}, Case{0, 1, 2}, Case{1.0, 1, 51}}) {
        World w;
        w.GetTime().SetTimeScale(c.scale);
        w.Step(kStreamsDt);
        Heard h;
        h.Listen(w, Timer(w, c.seconds));
        // Runs far past the longest wait, so a timer that fired twice would show a second frame
        // number.
        Steps(w, 120);
        EXPECT_EQ(h.frames, std::vector<int64_t>{c.frame}) << c.seconds << " s at scale " << c.scale;
        EXPECT_TRUE(h.completed);
    }
}

TEST(SceneStreams, DisposedTimerNeverFires) {
    World w;
    Heard h;
    h.Listen(w, Timer(w, 0.1));
    w.Step(kStreamsDt);
    h.sub.Dispose();
    Steps(w, 10);
    EXPECT_TRUE(h.frames.empty());
}

TEST(SceneStreams, ThrottleFirstPassesOneValuePerWindow) {
    for (float scale : {1.0f, 0.5f}) {
        World w;
        w.GetTime().SetTimeScale(scale);
        Heard h;
        h.Listen(w, ThrottleFirst(EveryUpdate(w), w, 1.0));
        Steps(w, 120);
        // The first tick passes and opens a window of one scaled second. That is 50 frames at
        // scale 1 and 100 at half scale, so 120 frames hold three passes or two.
        std::vector<int64_t> expected = scale == 1 ? std::vector<int64_t>{1, 51, 101} : std::vector<int64_t>{1, 101};
        EXPECT_EQ(h.frames, expected) << "scale " << scale;
    }
}

TEST(SceneStreams, TakeUntilDestroyOfComponentAndNode) {
    World w;
    rx::Subject<int> s;
    Node& a = w.CreateNode("a");
    Node& b = w.CreateNode("b");
    auto& plain = a.AddComponent<Plain>();
    Heard byComponent, byNode;
    byComponent.Listen(w, TakeUntilDestroy(s.AsObservable(), plain));
    byNode.Listen(w, TakeUntilDestroy(s.AsObservable(), b));
    s.OnNext(1);
    w.DestroyImmediate(plain);
    // This destruction waits for the end of the frame, so the node's stream is still open until
    // the step below. The component destroyed at once completes its stream inside the call.
    w.Destroy(b);
    EXPECT_TRUE(byComponent.completed);
    EXPECT_FALSE(byNode.completed);
    w.Step(kStreamsDt);
    EXPECT_TRUE(byNode.completed);
    s.OnNext(2);
    EXPECT_EQ(byComponent.frames.size(), 1u);
    EXPECT_EQ(byNode.frames.size(), 1u);
    EXPECT_FALSE(s.HasObservers());
}

TEST(SceneStreams, TakeUntilDisable) {
    World w;
    rx::Subject<int> s;
    Node& n = w.CreateNode("n");
    auto& c = n.AddComponent<Plain>();
    Heard byDeactivation, byDisable, afterDisabled;
    byDeactivation.Listen(w, TakeUntilDisable(s.AsObservable(), c));
    // Deactivating the node counts as disabling its components, though the component's own flag
    // stays on.
    n.SetActive(false);
    EXPECT_TRUE(byDeactivation.completed);
    // The component is already inactive, so the stream completes while it is being subscribed
    // instead of waiting for a disable that has already happened.
    afterDisabled.Listen(w, TakeUntilDisable(s.AsObservable(), c));
    EXPECT_TRUE(afterDisabled.completed);

    n.SetActive(true);
    byDisable.Listen(w, TakeUntilDisable(s.AsObservable(), c));
    s.OnNext(1);
    c.SetEnabled(false);
    s.OnNext(2);
    EXPECT_TRUE(byDisable.completed);
    EXPECT_EQ(byDisable.frames.size(), 1u);
    EXPECT_FALSE(s.HasObservers());
}

TEST(SceneStreams, AddToEndsWithTheOwner) {
    World w;
    rx::Subject<int> s;
    Node& n = w.CreateNode("n");
    auto& c = w.CreateNode("m").AddComponent<Plain>();
    int heard = 0;
    // The owner takes over the subscription, so nothing is kept here.
    AddTo(s.Subscribe([&](int) { ++heard; }), c);
    AddTo(s.Subscribe([&](int) { ++heard; }), n);
    s.OnNext(0);
    w.DestroyImmediate(c);
    s.OnNext(0);
    w.DestroyImmediate(n);
    s.OnNext(0);
    // Both hear the first value, only the node's hears the second and neither the third: 2 + 1 +
    // 0.
    EXPECT_EQ(heard, 3);
    EXPECT_FALSE(s.HasObservers());
}

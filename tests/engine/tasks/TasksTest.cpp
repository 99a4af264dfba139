/*
 * Runs coroutine tasks against a World that is stepped by hand and checks when they resume. The
 * small coroutines start as soon as they are called, then suspend on the world's task scheduler or
 * on a CompletionSource. Stepping the world or setting the source resumes them, and the test
 * compares the recorded lines or frame numbers with the expected order. They write through
 * references to variables of the test, so those variables must outlive the tasks.
 */
#include "engine/scene/World.h"
#include "engine/tasks/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

// Records "<frame> <what>" lines.
struct Trace {
    World* world;
    std::vector<std::string> lines;
    void Add(const std::string& what) { lines.push_back(std::to_string(world->GetFrameCount()) + " " + what); }
};

struct Ticker : Component {
    Trace* trace = nullptr;
    void Update() { trace->Add("update"); }
};

// Collects unobserved task exceptions while it lives.
struct ReportCapture {
    std::vector<std::string> messages;
    TaskReport::Handler previous;
    ReportCapture() {
        // The handler captures this, so the object has to stay in place until the destructor puts
        // the previous handler back. Tests declare it ahead of the World, so that reports made
        // during world teardown still land here.
        previous = TaskReport::SetUnobservedHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                messages.push_back(ex.what());
            }
        });
    }
    ~ReportCapture() { TaskReport::SetUnobservedHandler(std::move(previous)); }
};

Task<> WaitNextFrame(World& w, Trace& t) {
    t.Add("begin");
    co_await w.GetTasks().NextFrame();
    t.Add("resumed");
}

Task<> WaitFrames(World& w, int n, int64_t& at) {
    co_await w.GetTasks().DelayFrames(n);
    at = w.GetFrameCount();
}

Task<> WaitSeconds(World& w, double s, bool ignoreTimeScale, int64_t& at) {
    co_await w.GetTasks().Delay(s, {}, ignoreTimeScale);
    at = w.GetFrameCount();
}

Task<> WaitUntilDestroyed(World& w, CancellationToken token, std::vector<std::string>& log) {
    try {
        co_await w.GetTasks().Delay(10.0, token);
        log.push_back("continued");
    } catch (const OperationCanceled&) {
        log.push_back("canceled");
        // Rethrown so that the task itself ends as canceled; the tests expect such an end not to
        // be reported as unobserved.
        throw;
    }
}

Task<> Throw(World& w, bool afterWait) {
    if (afterWait) co_await w.GetTasks().NextFrame();
    throw std::runtime_error("boom");
}

Task<int> Answer(World& w) {
    co_await w.GetTasks().NextFrame();
    co_return 42;
}

Task<> AwaitAnswer(World& w, int& out, std::string& error) {
    try {
        out = co_await Answer(w);
        co_await Throw(w, true);
    } catch (const std::exception& e) {
        error = e.what();
    }
}

// A void await yields no value to print, so it needs its own branch. The source is taken by value,
// and the copy still shares its completion with the test's object.
template <class T>
Task<> AwaitSource(CompletionSource<T> source, std::vector<std::string>& log) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await source;
            log.push_back("set");
        } else {
            log.push_back(std::to_string(co_await source));
        }
    } catch (const OperationCanceled&) {
        log.push_back("canceled");
    }
}

Task<int> Leaf(CompletionSource<int> source) { co_return co_await source; }

// Holds the next link as a local, so that it goes when this one ends, not with this frame.
Task<int> Link(Task<int> next) {
    Task<int> inner = std::move(next);
    co_return co_await std::move(inner) + 1;
}

Task<> Collect(Task<int> chain, int& out) {
    Task<int> inner = std::move(chain);
    out = co_await std::move(inner);
}

Task<> LogAfter(Task<int> task, std::string name, std::vector<std::string>& log) {
    Task<int> inner = std::move(task);
    co_await std::move(inner);
    log.push_back(name);
}

Task<> SetThenLog(Task<int> wake, CompletionSource<int> other, std::vector<std::string>& log) {
    Task<int> inner = std::move(wake);
    co_await std::move(inner);
    other.TrySetResult(1);
    log.push_back("resumer goes on");
}

}  // namespace

TEST(Tasks, NextFrameResumesAfterUpdateCallbacksOfTheNextFrame) {
    World w;
    Trace t{&w, {}};
    w.CreateNode("ticker").AddComponent<Ticker>().trace = &t;
    auto hook = w.AddHook(FrameHook::Update, [&] { t.Add("hook"); });
    WaitNextFrame(w, t).Forget();
    w.Step(kDt);
    w.Step(kDt);
    // The task begins at once in frame 0. In frame 1 it resumes after the component's Update and
    // before the Update hook.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"0 begin", "1 update", "1 resumed", "1 hook", "2 update", "2 hook"}));
}

TEST(Tasks, DelayFramesCountsFramesFromTheWait) {
    World w;
    w.Step(kDt);
    int64_t at = -1;
    WaitFrames(w, 3, at).Forget();
    for (int i = 0; i < 5; ++i) w.Step(kDt);
    // The wait starts in frame 1, so it ends in frame 1 + 3 = 4.
    EXPECT_EQ(at, 4);
}

TEST(Tasks, DelayWaitsScaledSeconds) {
    struct Case {
        float scale;
        double seconds;
        bool ignoreTimeScale;
        int64_t frame;
    };
    // The expected frame is seconds / (0.02 * scale): 1 / 0.01 = 100 at half speed, 1 / 0.04 = 25
    // at double speed. Ignoring the scale gives 0.1 / 0.02 = 5 although scaled time stands still.
    // A zero delay still waits for the next frame.
    const Case cases[] = {
        {1.0f, 1.0, false, 50}, {0.5f, 1.0, false, 100}, {2.0f, 1.0, false, 25},
        {0.0f, 0.1, true, 5},   {1.0f, 0.0, false, 1},
    };
    for (const Case& c : cases) {
        World w;
        w.GetTime().SetTimeScale(c.scale);
        int64_t at = -1;
        WaitSeconds(w, c.seconds, c.ignoreTimeScale, at).Forget();
        for (int i = 0; i < 120 && at < 0; ++i) w.Step(kDt);
        EXPECT_EQ(at, c.frame) << c.seconds << " s at scale " << c.scale;
    }
}

TEST(Tasks, DestroyingTheNodeCancelsTheWait) {
    ReportCapture report;
    World w;
    Node& node = w.CreateNode("owner");
    std::vector<std::string> log;
    WaitUntilDestroyed(w, node.GetDestroyToken(), log).Forget();
    w.Step(kDt);
    w.Destroy(node);
    w.Step(kDt);
    // Destroy does not end the wait at once: the log is still empty after the following step, and
    // the cancellation reaches the coroutine one step later.
    EXPECT_TRUE(log.empty());
    w.Step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"canceled"}));
    EXPECT_TRUE(report.messages.empty());
    EXPECT_EQ(w.GetTasks().PendingCount(), 0u);
}

TEST(Tasks, CancellationByATaskResumedInTheSamePhaseIsSeen) {
    World w;
    Node& node = w.CreateNode("owner");
    std::vector<std::string> log;
    auto killer = [](World& w, Node& n) -> Task<> {
        co_await w.GetTasks().NextFrame();
        w.DestroyImmediate(n);
    };
    auto waiter = [](World& w, CancellationToken token, std::vector<std::string>& log) -> Task<> {
        try {
            co_await w.GetTasks().NextFrame(FramePhase::Update, token);
            log.push_back("continued");
        } catch (const OperationCanceled&) {
            log.push_back("canceled");
        }
    };
    // The killer is started first and so resumes first. By the waiter's turn in the same phase its
    // token is already canceled, and that must win over the frame having been reached.
    killer(w, node).Forget();
    waiter(w, node.GetDestroyToken(), log).Forget();
    w.Step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"canceled"}));
}

TEST(Tasks, UnobservedExceptionsAreReportedNotRethrown) {
    ReportCapture report;
    World w;
    Throw(w, false).Forget();
    Throw(w, true).Forget();
    { auto kept = Throw(w, false); }
    // The first task throws inside the call, and the kept one is reported when its Task is
    // destroyed at the end of the block. The second still waits for the next frame, so its report
    // comes with the step.
    EXPECT_EQ(report.messages.size(), 2u);
    EXPECT_NO_THROW(w.Step(kDt));
    EXPECT_EQ(report.messages, (std::vector<std::string>{"boom", "boom", "boom"}));
}

TEST(Tasks, AwaitedResultsAndExceptionsReachTheAwaiter) {
    ReportCapture report;
    World w;
    int out = 0;
    std::string error;
    AwaitAnswer(w, out, error).Forget();
    w.Step(kDt);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(error, "");
    w.Step(kDt);
    EXPECT_EQ(error, "boom");
    EXPECT_TRUE(report.messages.empty());
}

TEST(Tasks, CompletionSourceResumesEveryAwaiter) {
    CompletionSource<int> value;
    CompletionSource<> done, canceled;
    std::vector<std::string> log;
    AwaitSource(value, log).Forget();
    AwaitSource(value, log).Forget();
    AwaitSource(done, log).Forget();
    AwaitSource(canceled, log).Forget();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(value.TrySetResult(7));
    EXPECT_FALSE(value.TrySetResult(8));
    EXPECT_TRUE(done.TrySetResult());
    EXPECT_TRUE(canceled.TrySetCanceled());
    // Awaiting a source that is already set continues at once, which adds the last 7.
    AwaitSource(value, log).Forget();
    EXPECT_EQ(log, (std::vector<std::string>{"7", "7", "set", "canceled", "7"}));
}

TEST(Tasks, TearingDownTheWorldUnwindsWaitingTasks) {
    ReportCapture report;
    std::vector<std::string> log;
    {
        World w;
        // With an empty token and 10 seconds to go, only the world's destruction can end this
        // wait. The log is declared outside the block because the coroutine writes to it during
        // that destruction.
        WaitUntilDestroyed(w, {}, log).Forget();
        w.Step(kDt);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"canceled"}));
    EXPECT_TRUE(report.messages.empty());
}

TEST(Tasks, ALongChainOfAwaitsCompletesWithoutGrowingTheStack) {
    // Deeper than the stack would allow with one nested resume per link.
    constexpr int kLinks = 100000;
    CompletionSource<int> source;
    Task<int> chain = Leaf(source);
    // Each call runs up to its await of the previous link and suspends there. Once the source is
    // set, each link adds one on the way up: 7 + 100000 = 100007.
    for (int i = 0; i < kLinks; ++i) chain = Link(std::move(chain));
    int out = -1;
    Task<> top = Collect(std::move(chain), out);
    EXPECT_FALSE(top.IsDone());
    source.TrySetResult(7);
    EXPECT_TRUE(top.IsDone());
    EXPECT_EQ(out, 7 + kLinks);
}

TEST(Tasks, ContinuationsRunBeforeTheirResumerGoesOn) {
    // A task resumed as a continuation itself completes a chain; the chain continues first.
    std::vector<std::string> log;
    CompletionSource<int> wake;
    CompletionSource<int> other;
    Task<> waiting = LogAfter(Link(Leaf(other)), "chain done", log);
    Task<> resumer = SetThenLog(Leaf(wake), other, log);
    // This one call drives everything: the wake leaf completes, SetThenLog resumes and sets the
    // other source, that chain logs, and only then does SetThenLog write its own line.
    wake.TrySetResult(0);
    EXPECT_EQ(log, (std::vector<std::string>{"chain done", "resumer goes on"}));
    EXPECT_TRUE(waiting.IsDone());
    EXPECT_TRUE(resumer.IsDone());
}

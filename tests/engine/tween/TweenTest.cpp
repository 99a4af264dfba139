/*
 * Runs tweens and sequences frame by frame and checks the values they write, the frame in which
 * each callback falls, and what their handles report afterwards. The fixture owns a world with one
 * runner attached; tests build tweens through that runner or through the node functions, then call
 * Steps to let time pass. Callbacks made by Note append to a shared log, so a single comparison
 * covers both their order and their timing. Expected frame numbers follow from the fixed frame
 * time: seconds times 16, so 1.25 s is frame 20.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// A power of two, so that frame times add up exactly: 16 frames are one second.
constexpr float kDt = 0.0625f;

// Steps(world, 4) lets a quarter second pass, and the frame count that Note reads goes up by 4.
void Steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kDt);
}

// The order of the first two members matters: members are initialised as declared, and tweens is
// taken from world.
struct Tweening : ::testing::Test {
    World world;
    TweenRunner& tweens = world.AttachModule<TweenRunner>();
    float value = 0;
    std::vector<std::string> log;

    // No start value is given: the getter supplies it when the tween starts, so a test can set
    // value beforehand or chain one tween after another.
    Tweener<float> Linear(float to, float duration) {
        return tweens.To<float>([this] { return value; }, [this](const float& v) { value = v; }, to, duration)
            .SetEase(Ease::Linear);
    }
    // The text is captured by copy, but the frame count is read when the callback runs, so
    // "done@16" names the frame it fired in and not the one it was made in.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what + "@" + std::to_string(world.GetFrameCount())); };
    }
};

}  // namespace

TEST(Ease, KnownValues) {
    // The in-bounce values mirror the out-bounce ones: in(t) = 1 - out(1 - t), so in(0.2) = 1 -
    // out(0.8) = 1 - 0.94 = 0.06. Out-back is expected above 1 at its middle, since that curve
    // overshoots before it settles.
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Penner's out-bounce, one point in each of its four arcs, worked by hand:
    // 7.5625 t^2; 7.5625 (t - 1.5/2.75)^2 + 0.75; ... + 0.9375; ... + 0.984375.
    const Case cases[] = {
        {Ease::OutBounce, 0, 0},
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::OutBounce, 0.95f, 0.98453125f},
        {Ease::OutBounce, 1, 1},
        {Ease::InBounce, 0.2f, 0.06f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InBounce, 1, 1},
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutExpo, 1, 1},
        {Ease::InExpo, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
}

// From 2 to 6 over 16 frames: after 4 frames a quarter of the way is done, 2 + 4 * 0.25 = 3.
TEST_F(Tweening, ValueTweenRunsFromTheValueReadAtItsStartAndEndsExactly) {
    value = 2;
    int updates = 0;
    Tween t = Linear(6, 1).OnUpdate([&] { ++updates; }).OnComplete(Note("done"));
    Steps(world, 4);
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_TRUE(t.IsActive());
    Steps(world, 12);
    // Compared exactly, unlike the value on the way: the last update must land on the end value
    // itself. That update counts too, hence 16 updates for 16 frames.
    EXPECT_EQ(value, 6);
    EXPECT_EQ(updates, 16);
    EXPECT_EQ(log, (std::vector<std::string>{"done@16"}));
    EXPECT_FALSE(t.IsActive());
    // More frames after the end must not fire the callback again, and the runner must have dropped
    // the tween.
    Steps(world, 4);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(tweens.GetActiveCount(), 0);
}

// Each case lets half a second of the tween's own time pass, except the last: at scale 0.5 this
// takes 16 frames, and with the scale ignored 8 frames are enough even at scale 0. At scale 0
// without that flag the tween stands still.
TEST_F(Tweening, DefaultEaseAndTimeScale) {
    struct Case {
        float scale;
        bool ignoreTimeScale;
        int frames;
        float expected;
    };
    // Default ease is out-quad: half the time gives three quarters of the way.
    for (const Case& c :
         {Case{1, false, 8, 0.75f}, Case{0.5f, false, 16, 0.75f}, Case{0, true, 8, 0.75f}, Case{0, false, 8, 0}}) {
        World w;
        w.GetTime().SetTimeScale(c.scale);
        float v = 0;
        // The returned handle is dropped at once, yet the tween goes on: it lives in the runner
        // and does not depend on the handle.
        w.AttachModule<TweenRunner>().Float(0, 1, 1, [&](float x) { v = x; }).SetIgnoreTimeScale(c.ignoreTimeScale);
        Steps(w, c.frames);
        EXPECT_FLOAT_EQ(v, c.expected) << "scale " << c.scale;
    }
}

// The delay takes 4 frames and the move 8. The relative end is added to the y found after the
// delay, 10 + 2 = 12, not to the 1 that stood there when the tween was made.
TEST_F(Tweening, DelayAndRelativeEndReadWhenTheTweenStarts) {
    Node& n = world.CreateNode("n");
    n.SetLocalPosition({5, 1, 0});
    Tween t = TweenLocalMoveY(n, 2, 0.5f).SetRelative().SetDelay(0.25f).SetEase(Ease::Linear);
    Steps(world, 2);
    n.SetLocalPosition({5, 10, 0});  // moved during the delay: the start is read later
    Steps(world, 2);
    EXPECT_FLOAT_EQ(n.GetLocalPosition().y, 10);
    Steps(world, 4);
    EXPECT_FLOAT_EQ(n.GetLocalPosition().y, 11);
    // Changes x and z in mid-tween while keeping y at its current 11. Both must survive, because a
    // move along y writes that one coordinate and leaves the others as it finds them.
    n.SetLocalPosition({7, 11, 3});
    Steps(world, 4);
    EXPECT_EQ(n.GetLocalPosition(), glm::vec3(7, 12, 3));
    EXPECT_FALSE(t.IsActive());
}

// Three ways to end early: Kill stops at the value reached, 10 * 0.25 = 2.5; Complete and
// Kill(true) jump to the end value and run OnComplete.
TEST_F(Tweening, KillLeavesTheValueAndCompleteJumpsToTheEnd) {
    Tween killed = Linear(10, 1).OnComplete(Note("killed"));
    Steps(world, 4);
    killed.Kill();
    Steps(world, 4);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FALSE(killed.IsActive());

    Tween completed = Linear(20, 1).OnComplete(Note("completed"));
    Steps(world, 1);
    completed.Complete();
    EXPECT_EQ(value, 20);
    Tween killedComplete = Linear(30, 1).OnComplete(Note("killedComplete"));
    // Not one frame has passed since this tween was made, so ending it must work even before its
    // first update.
    killedComplete.Kill(true);
    EXPECT_EQ(value, 30);
    Steps(world, 2);
    // Both entries carry frame 9, though two more frames have run: completion calls back at once
    // and does not wait for the next step.
    EXPECT_EQ(log, (std::vector<std::string>{"completed@9", "killedComplete@9"}));

    // A handle to an ended tween is inert.
    completed.Kill(true);
    // Had either handle still reached its tween, value would go back to 20 or 10.
    killed.Complete();
    EXPECT_EQ(value, 30);
    EXPECT_EQ(log.size(), 2u);
}

// A cycle lasts 8 frames, so the samples fall at the middle and end of each cycle. With Restart,
// an inner cycle's end already reads as the next one's start, 0, and only the last cycle stays at
// 1. Two Yoyo cycles end where they began, at 0.
TEST_F(Tweening, Loops) {
    struct Case {
        int loops;
        LoopType type;
        std::vector<float> samples;  // every 4 frames, a quarter second
    };
    const Case cases[] = {
        {3, LoopType::Restart, {0.5f, 0, 0.5f, 0, 0.5f, 1, 1}},
        {2, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0, 0, 0}},
        {-1, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps tweens of earlier cases, above all the endless one,
        // out of the next.
        World w;
        float v = 0;
        Tween t = w.AttachModule<TweenRunner>()
                      .Float(0, 1, 0.5f, [&](float x) { v = x; })
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type);
        std::vector<float> got;
        for (size_t i = 0; i < c.samples.size(); ++i) {
            Steps(w, 4);
            got.push_back(v);
        }
        EXPECT_EQ(got, c.samples) << c.loops << " loops";
        // Seven samples cover 1.75 s, longer than the three cycles of 1.5 s, so a tween with a
        // finite count must be over by now.
        EXPECT_EQ(t.IsActive(), c.loops < 0);
    }
}

// Ten frames are 0.625 s, a quarter into the second cycle. An endless tween has no last cycle to
// jump to, so Complete takes the end of the current one, value 1.
TEST_F(Tweening, CompletingAnEndlessLoopEndsItsCurrentCycle) {
    Tween t = Linear(1, 0.5f).SetLoops(-1).OnComplete(Note("done"));
    Steps(world, 10);
    t.Complete();
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"done@10"}));
}

// Timeline in seconds: "show" at 0, both bounces 0 to 1, the pause to 1.25, "button" at 1.25,
// "enable" at 1.75. Join starts together with the item appended before it; here that is a callback
// of no length, so the button grows from 1.25 to 1.75. InsertCallback takes an absolute time, 0.5,
// and does not lengthen the sequence.
TEST_F(Tweening, SequenceWithAppendJoinIntervalAndCallbacks) {
    Node& a = world.CreateNode("a");
    Node& b = world.CreateNode("b");
    Node& button = world.CreateNode("button");
    Sequence s = tweens.CreateSequence()
                     .AppendCallback(Note("show"))
                     .Append(TweenScale(a, glm::vec3(1), 1).From(glm::vec3(3)).SetEase(Ease::OutBounce))
                     .Join(TweenScale(b, glm::vec3(1), 1).From(glm::vec3(3)).SetEase(Ease::OutBounce))
                     .AppendInterval(0.25f)
                     .AppendCallback(Note("button"))
                     .Join(TweenScale(button, glm::vec3(1), 0.5f).From(glm::vec3(0.25f)).SetEase(Ease::Linear))
                     .AppendCallback(Note("enable"))
                     .InsertCallback(0.5f, Note("half"));
    s.OnComplete(Note("done"));
    // Start values stand at once, before the first frame.
    EXPECT_EQ(a.GetLocalScale(), glm::vec3(3));
    // The button's turn comes only at 1.25 s, but From must place its start value right away, or
    // it would show at full size until then.
    EXPECT_EQ(button.GetLocalScale(), glm::vec3(0.25f));
    EXPECT_FLOAT_EQ(s.GetDuration(), 1.75f);

    Steps(world, 8);
    // Half a second into the bounce, the curve gives 0.765625 of the way from 3 to 1.
    EXPECT_NEAR(a.GetLocalScale().x, 3 - 2 * 0.765625f, 1e-5f);
    EXPECT_EQ(b.GetLocalScale(), a.GetLocalScale());
    Steps(world, 16);  // 1.5 s: the button is half way
    EXPECT_EQ(a.GetLocalScale(), glm::vec3(1));
    EXPECT_FLOAT_EQ(button.GetLocalScale().x, 0.625f);
    Steps(world, 8);
    EXPECT_EQ(button.GetLocalScale(), glm::vec3(1));
    // A callback at time 0 runs in the first frame, not during building. In frame 28 the
    // sequence's own OnComplete comes after the callback at its end.
    EXPECT_EQ(log, (std::vector<std::string>{"show@1", "half@8", "button@20", "enable@28", "done@28"}));
    EXPECT_FALSE(s.IsActive());
}

// The child starts at 0.25 s and has run for a quarter second when the sequence is killed. The 20
// frames after that go past the end at 1.25 s, so a child or callback left alive would show up.
TEST_F(Tweening, KillingASequenceKillsItsChildren) {
    Tween child = Linear(1, 1);
    Sequence s = tweens.CreateSequence().AppendInterval(0.25f).Append(child).AppendCallback(Note("callback"));
    s.OnComplete(Note("done"));
    Steps(world, 8);
    s.Kill();
    Steps(world, 20);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(log.empty());
}

TEST_F(Tweening, CompletingASequenceRunsItsTweensInOrderButNotItsCallbacks) {
    // A pop: up by 70 at once, back down by 70 over a second, then a callback.
    auto pop = [&](Node& n) {
        // The second move is relative to where the first one ends: 5 + 70 = 75, then 75 - 70 = 5.
        // Skipping the first on completion would leave the node at -65.
        return tweens.CreateSequence()
            .Append(TweenLocalMoveY(n, 70, 0).SetRelative())
            .Append(TweenLocalMoveY(n, -70, 1).SetRelative().SetEase(Ease::OutBounce))
            .AppendCallback(Note("callback " + n.GetName()));
    };
    Node& early = world.CreateNode("early");
    Node& midway = world.CreateNode("midway");
    Node& withCallbacks = world.CreateNode("withCallbacks");
    for (Node* n : {&early, &midway, &withCallbacks}) n->SetLocalPosition({0, 5, 0});
    Sequence e = pop(early), m = pop(midway), c = pop(withCallbacks);
    e.OnComplete(Note("done"));
    e.Complete();
    Steps(world, 4);
    // Up to 75, then a quarter of the drop: 75 - 70 * 7.5625 * 0.25^2.
    EXPECT_NEAR(midway.GetLocalPosition().y, 41.9140625f, 1e-4f);
    m.Complete();
    c.Complete(true);
    for (Node* n : {&early, &midway, &withCallbacks}) EXPECT_FLOAT_EQ(n->GetLocalPosition().y, 5) << n->GetName();
    // Complete still runs the sequence's own OnComplete, "done", but skips the callbacks placed
    // inside it; Complete(true) runs those as well. So midway leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"done@0", "callback withCallbacks@4"}));
    EXPECT_EQ(tweens.GetActiveCount(), 0);
}

// The relative move does not pile up: the second cycle starts from x = 0 again, so frame 12 reads
// 0.5 and the end is 1, not 2. The callback runs once in each cycle.
TEST_F(Tweening, SequenceLoopsReplayFromTheSameStart) {
    Node& n = world.CreateNode("n");
    Sequence s = tweens.CreateSequence()
                     .Append(TweenLocalMoveX(n, 1, 0.5f).SetRelative().SetEase(Ease::Linear))
                     .AppendCallback(Note("end"))
                     .SetLoops(2);
    Steps(world, 4);
    EXPECT_FLOAT_EQ(n.GetLocalPosition().x, 0.5f);
    Steps(world, 8);
    EXPECT_FLOAT_EQ(n.GetLocalPosition().x, 0.5f);
    Steps(world, 8);
    EXPECT_FLOAT_EQ(n.GetLocalPosition().x, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"end@8", "end@16"}));
    EXPECT_FALSE(s.IsActive());
}

// The inner sequence takes its time from the outer one: its callback falls at 0.25 s, frame 4, and
// the value tween follows to frame 8. An inner sequence also running on its own would log twice.
TEST_F(Tweening, NestedSequence) {
    Sequence inner = tweens.CreateSequence().AppendInterval(0.25f).AppendCallback(Note("inner"));
    tweens.CreateSequence()
        .AppendCallback(Note("outer"))
        .Append(inner)
        .Append(Linear(1, 0.25f))
        .AppendCallback(Note("after"));
    Steps(world, 12);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"outer@1", "inner@4", "after@8"}));
}

// A tween whose node is gone ends without its OnComplete. Inside a sequence the lost tween still
// takes up its time, so the callback behind it stays at 0.5 s, frame 8.
TEST_F(Tweening, DestroyedTargetStopsItsTweenSilently) {
    Node& alone = world.CreateNode("alone");
    Node& inSequence = world.CreateNode("inSequence");
    Tween t = TweenMove(alone, {1, 0, 0}, 1).OnComplete(Note("alone"));
    Sequence s = tweens.CreateSequence().Append(TweenMoveX(inSequence, 1, 0.5f)).AppendCallback(Note("sequence"));
    Steps(world, 4);
    world.DestroyImmediate(alone);
    world.DestroyImmediate(inSequence);
    Steps(world, 20);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"sequence@8"}));
}

TEST_F(Tweening, KillByTargetEndsOnlyThatTargetsTweens) {
    Node& a = world.CreateNode("a");
    Node& b = world.CreateNode("b");
    Tween ta1 = TweenLocalMoveX(a, 1, 1), ta2 = TweenScale(a, glm::vec3(2), 1), tb = TweenLocalMoveX(b, 1, 1);
    // Serves only as an address: a target need not be a node, and tweens without one can be found
    // through such a key.
    int material = 0;
    Tween colour = tweens.Value<glm::vec4>(glm::vec4(0), glm::vec4(1), 1, [](const glm::vec4&) {}).SetTarget(&material);
    // The return value is the number of tweens ended: both of a's, whatever they animate, while
    // the one on b goes on.
    EXPECT_EQ(tweens.KillByTarget(a), 2);
    EXPECT_EQ(tweens.KillByTarget(&material, true), 1);
    EXPECT_FALSE(ta1.IsActive());
    EXPECT_FALSE(ta2.IsActive());
    EXPECT_FALSE(colour.IsActive());
    EXPECT_TRUE(tb.IsActive());
    Steps(world, 4);
    EXPECT_EQ(a.GetLocalPosition().x, 0);
    EXPECT_GT(b.GetLocalPosition().x, 0);
}

// The vector results at half time are compared exactly because halves of these numbers have exact
// float values; the rotation goes through trigonometry and needs a tolerance.
TEST_F(Tweening, VectorsColoursAndRotations) {
    Node& n = world.CreateNode("n");
    glm::vec2 v2(0);
    glm::vec4 colour(1, 1, 1, 0);
    tweens.Value<glm::vec2>({0, 0}, {2, 4}, 1, [&](const glm::vec2& v) { v2 = v; }).SetEase(Ease::Linear);
    tweens.To<glm::vec4>([&] { return colour; }, [&](const glm::vec4& c) { colour = c; }, {1, 1, 1, 1}, 1)
        .SetEase(Ease::Linear);
    TweenLocalRotate(n, {0, 90, 0}, 1).SetEase(Ease::Linear);
    Steps(world, 8);
    EXPECT_EQ(v2, glm::vec2(1, 2));
    EXPECT_EQ(colour, glm::vec4(1, 1, 1, 0.5f));
    EXPECT_NEAR(glm::degrees(glm::angle(n.GetLocalRotation())), 45, 1e-3f);
    Steps(world, 8);
    // A quarter turn about y takes forward from +z to +x.
    glm::vec3 forward = n.GetForward();
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    EXPECT_NEAR(forward.z, 0, 1e-5f);
}

// A paused tween is not playing but still active. When the block ends, the runner goes with its
// world, and the handle must then report inactive and ignore Kill and Complete instead of reaching
// for the runner.
TEST_F(Tweening, HandlesOutliveTheRunner) {
    Tween t;
    {
        World w;
        t = w.AttachModule<TweenRunner>().Float(0, 1, 1, [](float) {});
        EXPECT_TRUE(t.IsPlaying());
        t.Pause();
        EXPECT_FALSE(t.IsPlaying());
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    t.Kill();
    t.Complete();
}

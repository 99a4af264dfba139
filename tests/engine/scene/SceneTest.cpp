/*
 * Checks the order in which a World runs its frames and the rules for the nodes, components and
 * modules it owns. Components write their callbacks into a shared log, Step advances one frame,
 * and the log is compared as a whole, so a missing, extra or misplaced call fails. Teardown also
 * writes to the log, so it has to be declared before the world. The transform tests compare world
 * positions, rotations and scales with values worked out from the local ones, and the last tests
 * cover component lookup and the life of modules.
 */
#include "engine/scene/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>
#include <algorithm>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// As long as one fixed step, so a frame of this length at time scale 1 runs exactly one.
constexpr float kDt = 0.02f;
using Log = std::vector<std::string>;

// Records its lifecycle as "<name>.<callback>".
struct Probe : Component {
    explicit Probe(Log& log, std::string name = "p") : log(log), name(std::move(name)) {}
    // A reference, so the log must outlive the component, including its OnDisable and OnDestroy
    // during teardown.
    Log& log;
    std::string name;
    int value = 0;
    // Appends the value when it is not zero, which shows whether the field had been set by the
    // time Awake ran: "a.Awake1" as against "a.Awake".
    void Awake() override { log.push_back(name + ".Awake" + (value ? std::to_string(value) : "")); }
    void OnEnable() override { log.push_back(name + ".OnEnable"); }
    void Start() override { log.push_back(name + ".Start"); }
    void OnDisable() override { log.push_back(name + ".OnDisable"); }
    void OnDestroy() override { log.push_back(name + ".OnDestroy"); }
};

// These three are plain methods, not overrides. The world picks them up because the component's
// type declares them publicly.
struct Ticking : Probe {
    using Probe::Probe;
    void Update() { log.push_back(name + ".Update"); }
    void LateUpdate() { log.push_back(name + ".LateUpdate"); }
    void FixedUpdate() { log.push_back(name + ".FixedUpdate"); }
};

// Update is not public, so the world must not call it.
class Hidden : public Probe {
public:
    using Probe::Probe;

private:
    void Update() { log.push_back(name + ".Update"); }
};

// A module that records when it is made and when it ends.
struct LogModule : WorldModule {
    // The body reads `this->name` because the parameter of the same name has already been moved
    // from.
    LogModule(Log& log, std::string name) : log(log), name(std::move(name)) { log.push_back("make " + this->name); }
    ~LogModule() override { log.push_back("end " + name); }
    Log& log;
    std::string name;
};
struct FirstModule : LogModule {
    using LogModule::LogModule;
};
struct SecondModule : LogModule {
    // Takes the world ahead of its other arguments. AttachModule passes it in by itself, so
    // callers give only the log.
    SecondModule(World& world, Log& log) : LogModule(log, "second"), world(&world) {}
    World* world;
};
// An abstract type to register a module under, so that users can ask for the service without
// knowing the class behind it.
struct ServiceModule : WorldModule {
    virtual bool IsStandIn() const = 0;
};
struct StandInModule : ServiceModule {
    bool IsStandIn() const override { return true; }
};

int Count(const Log& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(Lifecycle, AwakeEnableThenStartOnceBeforeTheFirstUpdate) {
    Log log;  // outlives the world, whose teardown still logs
    World w;
    w.CreateNode("n").AddComponent<Ticking>(log);
    // Awake and OnEnable run inside AddComponent, before it returns. Start waits for the first
    // frame.
    EXPECT_EQ(log, (Log{"p.Awake", "p.OnEnable"}));
    log.clear();
    w.Step(kDt);
    w.Step(kDt);
    // Created between frames: the first frame's fixed steps come before its Start.
    EXPECT_EQ(log, (Log{"p.Start", "p.Update", "p.LateUpdate", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST(Lifecycle, OnlyComponentsDeclaringAPublicUpdateAreTicked) {
    Log log;
    World w;
    Node& n = w.CreateNode("n");
    n.AddComponent<Probe>(log, "plain");
    n.AddComponent<Hidden>(log, "hidden");
    n.AddComponent<Ticking>(log, "ticking");
    w.Step(kDt);
    EXPECT_EQ(Count(log, "ticking.Update"), 1);
    EXPECT_EQ(Count(log, "hidden.Update"), 0);
    // Start still comes because it is a virtual of the base class. Only the private Update is
    // passed over.
    EXPECT_EQ(Count(log, "hidden.Start"), 1);
}

TEST(Lifecycle, InactiveComponentsWaitUntilActivated) {
    Log log;
    World w;
    Node& parent = w.CreateNode("parent");
    parent.SetActive(false);
    Node& child = w.CreateNode("child", &parent);
    child.AddComponent<Ticking>(log);
    w.Step(kDt);
    // Under an inactive parent not even Awake runs: it is put off until the first activation.
    EXPECT_TRUE(log.empty());
    parent.SetActive(true);
    EXPECT_EQ(log, (Log{"p.Awake", "p.OnEnable"}));
    w.Step(kDt);
    EXPECT_EQ(log, (Log{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
    log.clear();
    parent.SetActive(false);
    w.Step(kDt);
    parent.SetActive(true);
    w.Step(kDt);
    // Awake and Start happen once in a lifetime, so the second activation brings only OnEnable.
    // The frame stepped while inactive logs nothing, and FixedUpdate now appears because the
    // component had started before this frame.
    EXPECT_EQ(log, (Log{"p.OnDisable", "p.OnEnable", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST(Lifecycle, DisabledComponentIsNotTicked) {
    Log log;
    World w;
    auto& t = w.CreateNode("n").AddComponent<Ticking>(log);
    // Switched off before its first frame, so Start is owed and not lost: it comes in the first
    // frame after the component is enabled again.
    t.SetEnabled(false);
    w.Step(kDt);
    t.SetEnabled(true);
    w.Step(kDt);
    EXPECT_EQ(log, (Log{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST(Lifecycle, BatchDefersAwakeUntilFieldsAreSet) {
    Log log;
    World w;
    // Between BeginBatch and EndBatch components are made but not woken, so fields can be filled
    // in after AddComponent and still be seen by Awake.
    w.BeginBatch();
    Node& parent = w.CreateNode("parent");
    auto& a = parent.AddComponent<Probe>(log, "a");
    Node& hidden = w.CreateNode("hidden", &parent);
    hidden.SetActive(false);
    auto& b = hidden.AddComponent<Probe>(log, "b");
    a.value = 1;
    b.value = 2;
    EXPECT_TRUE(log.empty());
    w.EndBatch();
    // `b` sits on an inactive node, so the end of the batch does not wake it. It wakes on
    // activation below, with its value in place.
    EXPECT_EQ(log, (Log{"a.Awake1", "a.OnEnable"}));
    hidden.SetActive(true);
    EXPECT_EQ(log, (Log{"a.Awake1", "a.OnEnable", "b.Awake2", "b.OnEnable"}));
}

TEST(Destruction, EndOfFrameVersusAtOnce) {
    Log log;
    World w;
    Node& later = w.CreateNode("later");
    Node& now = w.CreateNode("now");
    // A Ref turns false once its node is gone, so it can be asked about a destroyed node where a
    // plain reference could not.
    Ref<Node> laterRef(later), nowRef(now);
    bool seenInRender = false;
    // Asked for during Update, but the node is still there in the Render hook of the same frame
    // and goes only at the frame's end.
    auto update = w.AddHook(FrameHook::Update, [&] { w.Destroy(later); });
    auto render = w.AddHook(FrameHook::Render, [&] { seenInRender = static_cast<bool>(laterRef); });
    w.DestroyImmediate(now);
    EXPECT_FALSE(nowRef);
    EXPECT_EQ(w.GetRoot().GetChildCount(), 1u);
    w.Step(kDt);
    EXPECT_TRUE(seenInRender);
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(w.GetRoot().GetChildCount(), 0u);
}

TEST(Destruction, ChildrenBeforeParentsAndDisableBeforeDestroy) {
    Log log;
    World w;
    Node& parent = w.CreateNode("parent");
    parent.AddComponent<Probe>(log, "parent");
    Node& a = w.CreateNode("a", &parent);
    a.AddComponent<Probe>(log, "a");
    Node& grandchild = w.CreateNode("grandchild", &a);
    grandchild.AddComponent<Probe>(log, "grandchild");
    Node& sleeping = w.CreateNode("sleeping", &parent);
    sleeping.SetActive(false);
    sleeping.AddComponent<Probe>(log, "sleeping");
    w.Step(kDt);
    log.clear();
    w.Destroy(parent);
    // Destroy only marks the node. No callback runs until the end of the next step.
    EXPECT_TRUE(log.empty());
    w.Step(kDt);
    // The never-awoken component hears nothing.
    EXPECT_EQ(log, (Log{"grandchild.OnDisable", "grandchild.OnDestroy", "a.OnDisable", "a.OnDestroy",
                        "parent.OnDisable", "parent.OnDestroy"}));
}

TEST(Destruction, ComponentAlone) {
    Log log;
    World w;
    Node& n = w.CreateNode("n");
    auto& p = n.AddComponent<Ticking>(log);
    Ref<Ticking> ref(p);
    w.Step(kDt);
    log.clear();
    // Destroyed between frames, the component still runs through the whole next frame before
    // OnDisable and OnDestroy. The second step shows that it is not ticked again.
    w.Destroy(p);
    w.Step(kDt);
    w.Step(kDt);
    EXPECT_FALSE(ref);
    EXPECT_EQ(n.GetComponent<Ticking>(), nullptr);
    EXPECT_EQ(log, (Log{"p.FixedUpdate", "p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
}

TEST(Destruction, OnDestroyMayDestroySiblingsAtOnce) {
    struct Greedy : Component {
        std::vector<Node*> victims;
        void OnDestroy() override {
            // Runs in the middle of the parent's own teardown, which therefore can't count on its
            // list of children staying as it was when it began.
            for (Node* v : victims) GetWorld().DestroyImmediate(*v);
        }
    };
    World w;
    Node& parent = w.CreateNode("parent");
    Node& a = w.CreateNode("a", &parent);
    Node& b = w.CreateNode("b", &parent);
    Node& c = w.CreateNode("c", &parent);
    Ref<Node> ra(a), rb(b);
    c.AddComponent<Greedy>().victims = {&a, &b};
    w.DestroyImmediate(parent);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_EQ(w.GetRoot().GetChildCount(), 0u);
}

TEST(Frame, PhaseOrder) {
    Log log;
    World w;
    // Holds the hook subscriptions until the end of the test. Dropping one would remove its hook.
    rx::SubscriptionBag hooks;
    // The hooks are added in the reverse of the order they run in, so the log can match only if
    // the phase decides and not the order of adding.
    w.AddHook(FrameHook::Render, [&] { log.push_back("render"); }).AddTo(hooks);
    w.AddHook(FrameHook::LateUpdate, [&] { log.push_back("late hook"); }).AddTo(hooks);
    w.AddHook(FrameHook::Update, [&] { log.push_back("update hook"); }).AddTo(hooks);
    w.AddHook(FrameHook::FixedStep, [&] { log.push_back("fixed hook"); }).AddTo(hooks);
    w.AddHook(FrameHook::Input, [&] { log.push_back("input"); }).AddTo(hooks);
    w.AddHook(
         FrameHook::Update, [&] { log.push_back("update hook first"); }, -1)
        .AddTo(hooks);
    // `name` is taken by value so that the coroutine keeps its own copy. A reference to the
    // temporary string made at the call would dangle once the task is suspended. The world and the
    // log outlive the tasks and can be references.
    auto phaseTask = [](World& w, FramePhase phase, Log& log, std::string name) -> Task<> {
        co_await w.GetTasks().NextFrame(phase);
        log.push_back(name);
    };
    w.Step(kDt);
    Node& n = w.CreateNode("n");
    auto& p = n.AddComponent<Ticking>(log);
    // Marked before the frame begins, yet the component still gets Start, Update and LateUpdate.
    // It is torn down after the render hook.
    w.Destroy(n);
    phaseTask(w, FramePhase::FixedStep, log, "fixed task").Forget();
    phaseTask(w, FramePhase::Update, log, "update task").Forget();
    phaseTask(w, FramePhase::LateUpdate, log, "late task").Forget();
    // Drops what the first step, Awake and OnEnable wrote, leaving one frame to compare.
    log.clear();
    w.Step(kDt);
    (void)p;
    // A component created between frames starts after the fixed steps, so its first fixed step is the next frame's.
    EXPECT_EQ(log,
              (Log{"input", "fixed task", "fixed hook", "p.Start", "p.Update", "update task", "update hook first",
                   "update hook", "p.LateUpdate", "late task", "late hook", "render", "p.OnDisable", "p.OnDestroy"}));
}

TEST(Frame, HooksLastAsLongAsTheirSubscription) {
    Log log;
    auto w = std::make_unique<World>();
    rx::Subscription a = w->AddHook(FrameHook::Update, [&] { log.push_back("a"); });
    rx::Subscription b, late;
    // The first hook ends the second during the phase and adds one for the next frame.
    rx::Subscription ender = w->AddHook(
        FrameHook::Update,
        [&] {
            log.push_back("ender");
            // `b` is ended before its turn in this very frame and never logs. `late` joins during
            // the phase and has to wait for the next frame, so frame 1 logs "ender" and "a".
            b.Dispose();
            if (late.IsDisposed())
                late = w->AddHook(
                    FrameHook::Update, [&] { log.push_back("late"); }, 1);
        },
        -1);
    b = w->AddHook(FrameHook::Update, [&] { log.push_back("b"); });
    w->Step(kDt);
    EXPECT_EQ(log, (Log{"ender", "a"}));
    log.clear();
    { rx::Subscription moved = std::move(a); }
    // `a` ended with the inner scope above. `ender` runs first by its order of -1 and `late` last
    // by its order of 1.
    w->Step(kDt);
    EXPECT_EQ(log, (Log{"ender", "late"}));
    // Hooks that outlive their world end without it.
    rx::Subscription kept = std::move(ender);
    // The subscriptions are still held here. Ending them below must not reach into the world that
    // is gone.
    w.reset();
    kept.Dispose();
    late = {};
}

namespace {

// Starts record the frame they came in; each may create the next of a chain.
struct Chain : Component {
    // `left` is how many more components follow this one. A negative count never comes to 0 in
    // these tests, so the chain has no end.
    Chain(std::vector<int64_t>& started, int left) : started(started), left(left) {}
    std::vector<int64_t>& started;
    int left;
    void Start() override {
        started.push_back(GetWorld().GetFrameCount());
        if (left != 0) GetWorld().CreateNode("next").AddComponent<Chain>(started, left - 1);
    }
};

}  // namespace

TEST(Lifecycle, ComponentsCreatedInStartStartInTheSameFrame) {
    World w;
    std::vector<int64_t> started;
    // A level built in Start, whose parts build theirs: all of it starts before the first Update.
    w.CreateNode("level").AddComponent<Chain>(started, 3);
    w.Step(kDt);
    // The parentheses make four elements of value 1: the first component and the three it leads
    // to, all started in frame 1.
    EXPECT_EQ(started, (std::vector<int64_t>(4, 1)));
}

TEST(Lifecycle, AStartThatAlwaysCreatesAnotherDoesNotHangTheFrame) {
    World w;
    std::vector<int64_t> started;
    w.CreateNode("endless").AddComponent<Chain>(started, -1);
    w.Step(kDt);
    // Each round starts the one component the round before created, so the number of starts equals
    // the number of rounds a frame allows.
    EXPECT_EQ(started.size(), static_cast<size_t>(World::kStartRounds));
    // The rest go on in the next frame.
    w.Step(kDt);
    ASSERT_EQ(started.size(), static_cast<size_t>(2 * World::kStartRounds));
    EXPECT_EQ(started.back(), 2);
}

TEST(Frame, FixedStepsFollowTheScaledTimeWithACap) {
    struct Case {
        float dt, scale;
        std::vector<int> steps;
    };
    // Unspent time carries over. With a fixed step of 0.02, a frame of 0.05 runs 2 steps and keeps
    // 0.01; the next has 0.06 and runs 3. At half scale a frame of 0.02 counts as 0.01, so every
    // second frame runs one step.
    const Case cases[] = {
        {0.02f, 1, {1, 1, 1}},
        {0.05f, 1, {2, 3, 2, 3}},
        {0.01f, 1, {0, 1, 0, 1}},
        {0.02f, 0.5f, {0, 1, 0, 1}},
        {0.02f, 0, {0, 0}},
        // A long frame runs the most a frame may and drops the rest.
        {1.0f, 1, {Time::kMaxFixedStepsPerFrame, Time::kMaxFixedStepsPerFrame}},
    };
    for (const Case& c : cases) {
        World w;
        w.GetTime().SetTimeScale(c.scale);
        int steps = 0;
        auto hook = w.AddHook(FrameHook::FixedStep, [&] { ++steps; });
        std::vector<int> perFrame;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Reset before each frame, so the hook counts the steps of that frame alone.
            steps = 0;
            w.Step(c.dt);
            perFrame.push_back(steps);
        }
        EXPECT_EQ(perFrame, c.steps) << "dt " << c.dt << " scale " << c.scale;
    }
}

TEST(Transform, SetParentKeepsTheWorldTransform) {
    World w;
    Node& parent = w.CreateNode("parent");
    parent.SetPosition({1, 2, 3});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale(glm::vec3(2));
    Node& n = w.CreateNode("n");
    n.SetPosition({4, 0, -1});
    n.SetEulerAngles({0, 0, 30});
    glm::quat rotation = n.GetRotation();

    n.SetParent(&parent);
    ExpectNear(n.GetPosition(), {4, 0, -1});
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1. The
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(n.GetRotation(), rotation)), 1.0f, 1e-5f);
    ExpectNear(n.GetLossyScale(), glm::vec3(1));
    // The parent scales by 2, so keeping a world scale of 1 takes a local scale of 0.5.
    ExpectNear(n.GetLocalScale(), glm::vec3(0.5f));

    n.SetParent(nullptr, false);
    // A null parent puts the node under the world's root, not outside the tree. The root is not
    // moved in this test, so local and world positions are the same there.
    EXPECT_EQ(n.GetParent(), &w.GetRoot());
    ExpectNear(n.GetPosition(), n.GetLocalPosition());
}

TEST(Transform, WorldTransformFollowsParentChanges) {
    World w;
    Node& grandparent = w.CreateNode("gp");
    Node& parent = w.CreateNode("p", &grandparent);
    Node& child = w.CreateNode("c", &parent);
    parent.SetLocalPosition({0, 0, 1});
    child.SetLocalPosition({1, 0, 0});
    ExpectNear(child.GetPosition(), {1, 0, 1});
    uint64_t version = child.GetTransformVersion();

    grandparent.SetLocalPosition({10, 0, 0});
    ExpectNear(child.GetPosition(), {11, 0, 1});
    // The child's own values were not edited: a change to an ancestor must count as a change of
    // its world transform too.
    EXPECT_NE(child.GetTransformVersion(), version);

    // +90 degrees about y turns +x into -z (left-handed, y up).
    grandparent.SetLocalEulerAngles({0, 90, 0});
    // The turn takes the child's offset from the grandparent, (1, 0, 1), to (1, 0, -1). Adding the
    // grandparent's 10 in x gives (11, 0, -1).
    ExpectNear(child.GetPosition(), {11, 0, -1});
    ExpectNear(child.GetRight(), {0, 0, -1});
    ExpectNear(child.InverseTransformPoint(child.GetPosition()), {0, 0, 0});
}

// World transforms are cached per node. Random edits anywhere in a tree, with
// reads in between that leave parts of it cached: every node's world matrix,
// rotation and scale are those worked out from the root down, bit for bit, and
// an edit changes the transform version of the edited subtree and nothing else.
TEST(Transform, CachedWorldTransformsMatchTheChainAfterAnyEdits) {
    World w;
    std::vector<Node*> nodes;
    // A fixed seed, so a failing step number can be reached again with the same standard library.
    std::mt19937 random(7);
    // Gives an index from 0 to n - 1. `n` must not be 0, because n - 1 would wrap round to the
    // largest value.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    auto value = [&] { return std::uniform_real_distribution<float>(-2, 2)(random); };
    // Each node after the first hangs below one made earlier, which gives a random tree without
    // cycles. The first goes under the root and skips the pick, which has nothing to choose from
    // at 0.
    for (int i = 0; i < 12; ++i) nodes.push_back(&w.CreateNode("n" + std::to_string(i), i ? nodes[pick(i)] : nullptr));
    std::vector<Node*> all = nodes;
    // The root is checked like the others but never picked for an edit.
    all.push_back(&w.GetRoot());

    struct Expected {
        glm::mat4 matrix;
        glm::quat rotation;
        glm::vec3 scale;
    };
    auto expected = [](const Node& n) {
        // A lambda can't name itself, so it is passed to itself as an argument to recurse up to
        // the root.
        auto one = [](auto& self, const Node& x) -> Expected {
            glm::mat4 local = glm::translate(glm::mat4(1), x.GetLocalPosition()) *
                              glm::mat4_cast(x.GetLocalRotation()) * glm::scale(glm::mat4(1), x.GetLocalScale());
            if (!x.GetParent()) return {local, x.GetLocalRotation(), x.GetLocalScale()};
            Expected p = self(self, *x.GetParent());
            // Same operations in the same order as the chain from the root down, since the checks
            // below compare for exact equality. Scale is multiplied axis by axis, leaving rotation
            // out.
            return {p.matrix * local, glm::normalize(p.rotation * x.GetLocalRotation()), p.scale * x.GetLocalScale()};
        };
        return one(one, n);
    };
    auto subtree = [](const Node& n, const Node& top) { return &n == &top || n.IsDescendantOf(top); };

    for (int step = 0; step < 400; ++step) {
        std::vector<uint64_t> before;
        // Taken afresh at every step, so the extra edit made at the end of the previous step does
        // not count as a change in this one.
        for (Node* n : all) before.push_back(n->GetTransformVersion());
        Node& x = *nodes[pick(nodes.size())];
        bool changes = true;
        switch (pick(6)) {
            case 0: x.SetLocalPosition({value(), value(), value()}); break;
            case 1: x.SetLocalEulerAngles({value() * 90, value() * 90, value() * 90}); break;
            // Stays between 0.5 and 1.5. A scale near zero would leave nothing to invert when a
            // world position is turned into a local one.
            case 2: x.SetLocalScale({1 + value() / 4, 1 + value() / 4, 1 + value() / 4}); break;
            case 3: x.SetPosition({value(), value(), value()}); break;
            case 4: {
                Node* parent = nodes[pick(nodes.size())];
                // Worked out before the call, which may change the parent. Moving below the
                // current parent, itself or one of its own descendants must leave the tree and
                // every version as they were.
                changes = parent != x.GetParent() && parent != &x && !parent->IsDescendantOf(x);
                // A coin toss between keeping the world transform and keeping the local one. The
                // version changes either way.
                x.SetParent(parent, pick(2) == 0);
                break;
            }
            // No edit at all: no version may change by itself.
            case 5: changes = false; break;
        }
        for (size_t i = 0; i < all.size(); ++i) {
            bool changed = all[i]->GetTransformVersion() != before[i];
            EXPECT_EQ(changed, changes && subtree(*all[i], x)) << "step " << step << ", " << all[i]->GetName();
        }
        // Edit once more without reading, then read a few: the rest stays stale a while.
        nodes[pick(nodes.size())]->SetLocalPosition({value(), value(), value()});
        // The results are thrown away. Reading is what fills the caches of these nodes and their
        // ancestors while others stay stale.
        for (int k = 0; k < 3; ++k) nodes[pick(nodes.size())]->GetRotation();
        // The full check reads every node and so refreshes every cache. Doing it only each fifth
        // step lets stale and fresh nodes mix in between.
        if (step % 5 != 0) continue;
        for (Node* n : all) {
            Expected e = expected(*n);
            ASSERT_EQ(n->GetLocalToWorld(), e.matrix) << "step " << step << ", " << n->GetName();
            ASSERT_EQ(n->GetRotation(), e.rotation) << "step " << step << ", " << n->GetName();
            ASSERT_EQ(n->GetLossyScale(), e.scale) << "step " << step << ", " << n->GetName();
        }
    }
}

TEST(Lookup, ComponentsInChildrenWithAndWithoutInactive) {
    Log log;
    World w;
    Node& root = w.CreateNode("root");
    Node& off = w.CreateNode("off", &root);
    off.SetActive(false);
    auto& hidden = w.CreateNode("deep", &off).AddComponent<Probe>(log, "hidden");
    auto& shown = w.CreateNode("on", &root).AddComponent<Probe>(log, "shown");
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), &shown);
    // With inactive nodes included, the search reaches "deep" under the first child before "on",
    // so the answer changes and does not just grow.
    EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &hidden);
    EXPECT_EQ(root.GetComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_EQ(w.FindComponents<Probe>(false).size(), 1u);
    // The world's lookups take the node's default.
    EXPECT_EQ(w.FindComponent<Probe>(), &shown);
    EXPECT_EQ(w.FindComponents<Probe>(true).size(), 2u);
    // Finding a node by name takes in inactive branches without being asked to.
    EXPECT_EQ(root.FindDescendant("deep"), &hidden.GetNode());
}

TEST(Modules, AttachedOnceUnderTheirOwnTypeAndEndedInReverse) {
    Log log;
    {
        World w;
        auto& first = w.AttachModule<FirstModule>(log, "first");
        // The second attach returns the first module and does not construct another: the log below
        // has no "make again".
        EXPECT_EQ(&w.AttachModule<FirstModule>(log, "again"), &first);
        EXPECT_EQ(w.AttachModule<SecondModule>(log).world, &w);
        auto& service = w.AttachModule<ServiceModule, StandInModule>();
        EXPECT_TRUE(service.IsStandIn());
        EXPECT_EQ(w.GetModule<ServiceModule>(), &service);
        // The module is known only by the type it was attached under. Asking for its concrete
        // class finds nothing.
        EXPECT_EQ(w.GetModule<StandInModule>(), nullptr);
    }
    // Modules end with the world, last attached first, so a later module can still use an earlier
    // one in its destructor.
    EXPECT_EQ(log, (Log{"make first", "make second", "end second", "end first"}));
}

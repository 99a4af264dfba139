/*
 * Loads timelines from JSON files in a temporary directory and checks what a PlayableDirector does
 * with them. A test writes a timeline and a scene that refers to it, loads and instantiates the
 * scene, then steps the world. Probe clips create behaviours that append each callback to a global
 * event list, and the tests compare that list, the director's time and its playing state with the
 * expected values. Malformed timelines are checked through the ContentError they raise.
 */
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/timeline/ClipRegistry.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/Timeline.h"
#include "engine/timeline/TimelineAsset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine;

namespace {

// Global because the behaviours are created by the loaded timeline and the tests hold no handle to
// them. SetUp clears it, and tests clear it midway to check one stretch at a time.
std::vector<std::string> gEvents;

// Records every callback as "<label> <what>", and prepared frames with local time and bound node.
class ProbeBehaviour : public PlayableBehaviour {
public:
    std::string label;
    Ref<Node> target;

    void OnGraphStart(const Playable&) override { gEvents.push_back(label + " start"); }
    void OnGraphStop(const Playable&) override { gEvents.push_back(label + " stop"); }
    void OnBehaviourPlay(const Playable&, const FrameData&) override { gEvents.push_back(label + " play"); }
    void OnBehaviourPause(const Playable&, const FrameData&) override { gEvents.push_back(label + " pause"); }
    void PrepareFrame(const Playable& p, const FrameData&) override {
        std::ostringstream s;
        // Stream output drops trailing zeros, so half a second into a two second clip on Runner
        // reads "A 0.5/2 Runner".
        s << label << " " << p.GetTime() << "/" << p.GetDuration() << " " << (target ? target->GetName() : "none");
        gEvents.push_back(s.str());
    }
};

class ProbeClip : public PlayableAsset {
public:
    ExposedReference target;
    std::string label;
    float speed = 0;

    Playable CreatePlayable(const IExposedResolver& resolver) const override {
        auto b = std::make_unique<ProbeBehaviour>();
        b->label = label;
        // Resolved once, when the playable is created, so a binding changed later only shows after
        // the clips are created again.
        b->target = target.Resolve(resolver);
        return Playable(std::move(b));
    }
};

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents.clear();
        root =
            std::filesystem::temp_directory_path() / ("poseway-timeline-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        RegisterTimelineContent(registry);
        // target is required, while label and speed may be left out. The unknown-field message
        // lists the fields in this order.
        GetClipRegistry(registry)
            .Clip<ProbeClip>("Probe")
            .Field("target", &ProbeClip::target)
            .Optional("label", &ProbeClip::label)
            .Optional("speed", &ProbeClip::speed);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    // A scene with an actor, another node and a director bound to them.
    void WriteScene(const std::string& directorExtra = "") {
        // directorExtra is pasted right after the bindings object, so a non-empty value has to
        // begin with a comma.
        Write("scene.json", R"({"children": [
            {"id": "runner", "name": "Runner"},
            {"id": "other", "name": "Other"},
            {"id": "director", "name": "Director", "components": [{"type": "PlayableDirector",
              "timeline": "timelines/t.json", "bindings": {"actor": "@runner"})" +
                                directorExtra + R"(}]}]})");
    }
    // The timeline and scene files must be written first. Unless playOnAwake is false, the
    // director starts during instantiation, so events are already recorded when this returns.
    PlayableDirector& Load() {
        loader = std::make_unique<ContentLoader>(registry, root.string());
        Node& scene = Instantiate(world, *loader->LoadTemplate("scene.json"));
        return *scene.GetComponentInChildren<PlayableDirector>();
    }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }

    std::filesystem::path root;
    ContentRegistry registry;
    std::unique_ptr<ContentLoader> loader;
    // Declared last and so destroyed first, while the loader and registry still exist.
    World world;
};

struct BadTimeline {
    std::string clips;  // the clips of track 0
    std::string where;
    std::string expected;
};

TEST_F(TimelineTest, BadTimelineIsRefusedWithFilePlaceAndExpectation) {
    // Two cases rest on arithmetic. 1e39 fits a double but is beyond the largest float, about
    // 3.4e38. In the last case the first clip ends at 0 + 2 = 2.0, so a start at 1.5 on the same
    // track overlaps it.
    const std::vector<BadTimeline> cases = {
        {R"([{"type": "Nope", "start": 0, "duration": 1}])", "/tracks/0/clips/0/type",
         "expected a known clip type, found unknown type \"Nope\""},
        {R"([{"type": "Probe", "start": 0, "duration": 1}])", "/tracks/0/clips/0",
         "expected field \"target\" of Probe, which is missing"},
        {R"([{"type": "Probe", "start": 0, "duration": 1, "target": "@actor", "label": 3}])", "/tracks/0/clips/0/label",
         "expected a string, found the number 3"},
        {R"([{"type": "Probe", "start": 0, "duration": 1, "target": "@ghost"}])", "/tracks/0/clips/0/target",
         "expected a reference to a binding, found \"@ghost\" which names nothing in this file"},
        {R"([{"type": "Probe", "start": 0, "duration": 1, "target": "actor"}])", "/tracks/0/clips/0/target",
         "expected a reference to a binding (\"@id\"), found the string \"actor\""},
        {R"([{"type": "Probe", "start": 0, "duration": 1, "target": "@actor", "colour": 1}])",
         "/tracks/0/clips/0/colour",
         "expected a field of Probe (target, label, speed), found unknown field \"colour\""},
        {R"([{"type": "Probe", "start": 0, "duration": -1, "target": "@actor"}])", "/tracks/0/clips/0/duration",
         "expected 0 or more seconds, found the number -1"},
        {R"([{"type": "Probe", "start": 1e39, "duration": 1, "target": "@actor"}])", "/tracks/0/clips/0/start",
         "expected a number within the range of a float, found the number 1e+39"},
        {R"([{"type": "Probe", "start": 0, "duration": 2, "target": "@actor"},
             {"type": "Probe", "start": 1.5, "duration": 1, "target": "@actor"}])",
         "/tracks/0/clips/1/start", "expected a start at or after the previous clip's end (2.0), found the number 1.5"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.where + " " + c.expected);
        Write("timelines/t.json", R"({"bindings": ["actor"], "tracks": [{"name": "T", "clips": )" + c.clips + "}]}");
        WriteScene();
        // Each case rewrites the same file, so a new loader ensures that nothing read for an
        // earlier case is used again.
        ContentLoader fresh(registry, root.string());
        try {
            fresh.LoadTemplate("scene.json");
            ADD_FAILURE() << "expected a ContentError";
        } catch (const ContentError& e) {
            // The scene names the timeline, but the fault is in the timeline file.
            EXPECT_EQ(e.file, "timelines/t.json");
            EXPECT_EQ(e.where, c.where);
            EXPECT_EQ(e.expected, c.expected);
        }
    }
}

TEST_F(TimelineTest, ActiveClipsArePreparedAtLocalTimeAndAHeldClipRunsPastItsEnd) {
    // A: [0, 1] not held; B: [2, 3] held; C on its own track makes the timeline 4 s long.
    Write("timelines/t.json", R"({"bindings": ["actor"], "tracks": [
        {"clips": [{"type": "Probe", "label": "A", "start": 0, "duration": 1, "target": "@actor"},
                   {"type": "Probe", "label": "B", "start": 2, "duration": 1, "hold": true, "target": "@actor"}]},
        {"clips": [{"type": "Probe", "label": "C", "start": 0, "duration": 4, "target": "@actor"}]}]})");
    WriteScene();
    auto& director = Load();
    // Loading alone plays time 0: first a start for all three clips, even B which is not active
    // yet, then a play and a prepared frame for A and C, track by track.
    std::vector<std::string> expected = {"A start",      "B start", "C start",     "A play",
                                         "A 0/1 Runner", "C play",  "C 0/4 Runner"};
    EXPECT_EQ(gEvents, expected);

    gEvents.clear();
    Steps(5, 0.5f);  // to 2.5
    // Local time is director time minus clip start, so B shows 0 at 2.0 and 0.5 at 2.5. The end
    // counts as inside the clip: A is still prepared at 1.0 and pauses only at 1.5.
    expected = {"A 0.5/1 Runner", "C 0.5/4 Runner", "A 1/1 Runner", "C 1/4 Runner",   "A pause",       "C 1.5/4 Runner",
                "B play",         "B 0/1 Runner",   "C 2/4 Runner", "B 0.5/1 Runner", "C 2.5/4 Runner"};
    EXPECT_EQ(gEvents, expected);

    gEvents.clear();
    Steps(4, 0.5f);  // to 4.5, held at the end (4)
    // B is held and runs on past its duration: at 4.0 its local time is 4 - 2 = 2, shown as 2/1.
    // The step to 4.5 is clamped to 4, so the last pair repeats.
    expected = {"B 1/1 Runner", "C 3/4 Runner", "B 1.5/1 Runner", "C 3.5/4 Runner",
                "B 2/1 Runner", "C 4/4 Runner", "B 2/1 Runner",   "C 4/4 Runner"};
    EXPECT_EQ(gEvents, expected);
    EXPECT_TRUE(director.IsPlaying());
    EXPECT_DOUBLE_EQ(director.GetTime(), 4.0);
}

struct WrapCase {
    const char* mode;
    bool playing;
    double time;
    bool stopped;
};

TEST_F(TimelineTest, WrapModeDecidesWhatHappensAtTheEnd) {
    // Two steps of 0.75 reach 1.5 on a timeline of 1 second. Hold clamps to 1.0, Loop wraps to 1.5
    // - 1 = 0.5, and None stops and returns to 0.
    for (auto& c :
         {WrapCase{"Hold", true, 1.0, false}, WrapCase{"Loop", true, 0.5, false}, WrapCase{"None", false, 0.0, true}}) {
        SCOPED_TRACE(c.mode);
        gEvents.clear();
        Write("timelines/t.json", R"({"bindings": ["actor"], "tracks": [
            {"clips": [{"type": "Probe", "label": "A", "start": 0, "duration": 1, "target": "@actor"}]}]})");
        WriteScene(std::string(R"(, "wrapMode": ")") + c.mode + "\"");
        auto& director = Load();
        Steps(2, 0.75f);
        EXPECT_EQ(director.IsPlaying(), c.playing);
        EXPECT_DOUBLE_EQ(director.GetTime(), c.time);
        EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "A stop") == 1, c.stopped);
        if (c.stopped) {
            ASSERT_GE(gEvents.size(), 3u);
            // Stopping adds a pause and a stop after the last prepared frame, which puts that
            // frame third from the end.
            EXPECT_EQ(gEvents[gEvents.size() - 3], "A 1/1 Runner") << "the end is prepared before stopping";
        }
        // The cases share one world, and a director left playing would go on adding events during
        // the next case.
        world.DestroyImmediate(director.GetNode());
    }
}

TEST_F(TimelineTest, PauseStopAndDestructionEndClipsInOrder) {
    Write("timelines/t.json", R"({"bindings": ["actor"], "tracks": [
        {"clips": [{"type": "Probe", "label": "A", "start": 0, "duration": 2, "target": "@actor"}]}]})");
    WriteScene(R"(, "playOnAwake": false)");
    auto& director = Load();
    Steps(1, 0.5f);
    EXPECT_TRUE(gEvents.empty()) << "nothing plays until asked";

    director.Play();
    Steps(1, 0.5f);
    director.Pause();
    Steps(1, 0.5f);
    EXPECT_DOUBLE_EQ(director.GetTime(), 0.5) << "a paused director keeps its time";
    director.Play();
    director.Stop();
    EXPECT_DOUBLE_EQ(director.GetTime(), 0.0);
    director.Play();
    world.DestroyImmediate(director.GetNode());
    // Playing after a pause gives a play and a frame at the kept 0.5 but no new start, as the
    // graph was not stopped. After Stop, Play begins with a start at 0 again. Destroying the
    // playing director gives the same pause and stop as calling Stop.
    std::vector<std::string> expected = {"A start", "A play",         "A 0/2 Runner", "A 0.5/2 Runner", "A pause",
                                         "A play",  "A 0.5/2 Runner", "A pause",      "A stop",         "A start",
                                         "A play",  "A 0/2 Runner",   "A pause",      "A stop"};
    EXPECT_EQ(gEvents, expected);
}

TEST_F(TimelineTest, MissingBindingWarnsAndResolvesToNothingUntilBound) {
    // The timeline declares goal but the scene binds only actor, so loading succeeds with a
    // warning instead of an error.
    Write("timelines/t.json", R"({"bindings": ["actor", "goal"], "tracks": [
        {"clips": [{"type": "Probe", "label": "A", "start": 0, "duration": 2, "target": "@goal"}]}]})");
    WriteScene();
    LogCapture log;
    auto& director = Load();
    EXPECT_TRUE(log.Contains("PlayableDirector on Director: binding \"goal\" of timelines/t.json has no node"));
    EXPECT_EQ(gEvents.back(), "A 0/2 none");

    Node* other = director.GetNode().GetParent()->FindChild("Other");
    // Rebinding keeps the director's time: the next prepared frame is at 0.5, not back at 0.
    director.SetBinding("goal", other);
    Steps(1, 0.5f);
    EXPECT_EQ(gEvents.back(), "A 0.5/2 Other") << "rebinding builds the clips anew";
}

}  // namespace

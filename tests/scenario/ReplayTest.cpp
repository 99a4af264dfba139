// Recorded input replays exactly: a window-like session (irregular frame
// times, mouse drags as xplay makes them) recorded in process replays headless
// through the executable to the same summary and the same final positions,
// every time; broken recordings are refused like bad content.
#include "tests/scenario/SceneFixture.h"

#include "game/autoplay/InputRecording.h"
#include "game/autoplay/StageRecorder.h"
#include "game/inputpanels/FullScreenButtons.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using app::PlatformEvent;
using app::PlatformEventType;

// Records a played stage in process, then replays the recording through the executable and
// compares summary, exit status and printed text. RecordWindowLikeSession must run first in each
// fixture test, as it fills the summary and recording strings and writes run.json. Replay runs the
// executable on any recording file, whole or altered. Status 0 means the same end, 1 a diverged
// replay and 2 a refused file. The last test needs no game and checks only that writing and
// parsing a recording loses nothing.
PlatformEvent Mouse(PlatformEventType type, glm::vec2 at) { return PointerEvent(type, 0, at); }

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("poseway-replay-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Plays the first stage like a person at a window: frames of 11 to 27 ms, a click on
    // start, then a 300 ms mouse drag of 20 moves every second and a half.
    void RecordWindowLikeSession() {
        engine::LogCapture quiet;
        app::RunOptions o;
        o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
        o.session.seed = 4;
        o.record = true;
        app::Runner runner(o, nullptr);
        double now = 0;
        // A fixed start value makes the frame times irregular yet the same on every run of the
        // test.
        uint32_t lcg = 12345;
        auto frameTime = [&] {
            lcg = lcg * 1664525u + 1013904223u;
            // The remainder runs from 0 to 999, so frames last from 11 to just under 27 ms; a
            // remainder of 500 gives 19 ms. The shift drops the lowest bits, which repeat after
            // short periods in a generator of this kind.
            return 0.011 + 0.016 * ((lcg >> 8) % 1000) / 1000.0;
        };
        auto tick = [&] {
            // Tick takes the time since the start, not the length of the frame, so the frame times
            // are summed.
            now += frameTime();
            runner.Tick(now);
        };
        // The scene gets ten frames before the button's corners are read.
        for (int i = 0; i < 10; ++i) tick();
        auto* buttons = runner.GetSession().GetWorld().FindComponent<poseway::FullScreenButtons>(true);
        auto c = buttons->runStartButton->GetNode().GetComponent<engine::RectTransform>()->GetWorldCorners();
        // The mean of two opposite corners is the middle of the button.
        glm::vec2 start = (c[0] + c[2]) * 0.5f;
        runner.Queue(Mouse(PlatformEventType::PointerDown, start));
        // A frame between press and release keeps the two in separate ticks. The release waits in
        // the queue and goes in with the press of the first drag.
        tick();
        runner.Queue(Mouse(PlatformEventType::PointerUp, start));
        const float targets[] = {120, 900, 300, 700, 540, 60, 1000};
        float x = 540;
        // The drags go round the seven targets until the recorder holds a finished stage, and give
        // up after 40.
        for (int drag = 0; runner.GetRecorder().GetStages().empty() && drag < 40; ++drag) {
            float to = targets[drag % 7];
            runner.Queue(Mouse(PlatformEventType::PointerDown, {x, 700}));
            for (int s = 1; s <= 20; ++s) {
                // One frame may be shorter than 15 ms, so a move takes one or two ticks, and the
                // 20 moves at least 300 ms.
                double until = now + 0.015;
                while (now < until) tick();
                // Equal parts of the way: on the first drag, from 540 to 120, the fifth move lands
                // at 540 - 420 * 5 / 20 = 435.
                runner.Queue(Mouse(PlatformEventType::PointerMove, {x + (to - x) * s / 20.0f, 700}));
            }
            runner.Queue(Mouse(PlatformEventType::PointerUp, {to, 700}));
            x = to;
            // With the drag's 300 ms this makes a second and a half. The wait is cut short when
            // the stage ends.
            double until = now + 1.2;
            while (now < until && runner.GetRecorder().GetStages().empty()) tick();
        }
        ASSERT_FALSE(runner.GetRecorder().GetStages().empty()) << "the stage did not end";
        // The recording goes on for 30 frames after the stage has ended, so the replay must match
        // beyond that point too.
        for (int i = 0; i < 30; ++i) tick();
        // The line break is added because the summary file is compared with this string byte for
        // byte.
        summary = runner.GetRecorder().ToJson() + "\n";
        auto rec = runner.GetRecording();
        ASSERT_GT(rec->inputs.size(), 40u);
        // The divergence test alters the last position, so there has to be one.
        ASSERT_GT(rec->finalPositions.size(), 0u);
        recording = rec->ToJson();
        std::ofstream(dir / "run.json") << recording;
    }
    std::string Replay(const fs::path& file, int& status, const fs::path& summaryFile = {}) {
        std::string args =
            "--headless --content " + std::string(POSEWAY_TEST_CONTENT_DIR) + " --replay " + file.string();
        if (!summaryFile.empty()) args += " --summary " + summaryFile.string();
        return RunPoseway(args, status);
    }

    fs::path dir;
    std::string summary, recording;
};

TEST_F(ReplayTest, AWindowSessionReplaysHeadlessToTheSameEndEveryTime) {
    RecordWindowLikeSession();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int status = -1;
        // Each round writes a file of its own, so a summary left by an earlier round can't stand
        // in for a missing one.
        fs::path out = dir / ("summary-" + std::to_string(round) + ".json");
        // The executable checks the final positions of the runner and followers bit for bit.
        std::string printed = Replay(dir / "run.json", status, out);
        EXPECT_EQ(status, 0) << printed;
        EXPECT_EQ(printed.find("diverged"), std::string::npos) << printed;
        EXPECT_EQ(ReadFile(out), summary);
    }
    // A world that ends a hair away from the recording is caught.
    auto moved = poseway::InputRecording::Parse(recording, "run.json");
    // This is the next float towards 10, the smallest change there is, so a comparison with any
    // tolerance would miss it.
    moved.finalPositions.back().x = std::nextafter(moved.finalPositions.back().x, 10.0f);
    std::ofstream(dir / "moved.json") << moved.ToJson();
    int status = -1;
    std::string printed = Replay(dir / "moved.json", status);
    EXPECT_EQ(status, 1) << printed;
    EXPECT_NE(printed.find("the replay diverged"), std::string::npos) << printed;
}

TEST_F(ReplayTest, BrokenOrForeignRecordingsAreRefusedWithOneLine) {
    RecordWindowLikeSession();
    // Changes the first match in the raw text, for faults that the recording type can't express,
    // such as a misspelled field. A pattern that isn't found fails the test, since the case would
    // otherwise run on an unbroken recording.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = recording;
        auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // Edits the parsed values and writes them out again, so the text stays well formed and only
    // the value is wrong.
    auto with = [&](const std::function<void(poseway::InputRecording&)>& edit) {
        auto r = poseway::InputRecording::Parse(recording, "run.json");
        edit(r);
        return r.ToJson();
    };
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Each text has one fault and a part of the message it must bring. 5184001 steps is one more
    // than 24 * 60 * 60 * 60, a day at 60 steps a second. The oversized case only adds spaces at
    // the end, which JSON allows, so nothing but its length can be refused.
    const Case cases[] = {
        {"truncated", recording.substr(0, recording.size() / 2), "expected valid JSON"},
        {"not a recording", "[1, 2, 3]", "/: expected an object"},
        {"unknown input kind", replace("\"move\"", "\"wiggle\""), "expected down, move, up or resize"},
        {"seed of the wrong type", replace("\"seed\":4", "\"seed\":\"four\""), "/seed: expected a whole number"},
        {"missing field", replace("\"frames\":", "\"framez\":"), "expected the field \"frames\""},
        {"other content", replace("\"contentHash\":\"", "\"contentHash\":\"0"), "expected a recording of this build"},
        {"other build", replace("\"version\":\"", "\"version\":\"9."), "expected a recording of this build"},
        {"more than a day of steps", with([](auto& r) { r.frames = 5184001; }), "/frames: expected"},
        {"steps past 2^40", with([](auto& r) { r.frames = (int64_t(1) << 40) + 1; }), "/frames: expected"},
        {"negative safe area", with([](auto& r) { r.safeArea.x = -100; }), "/safeArea: expected insets"},
        {"safe area past the screen", with([](auto& r) { r.safeArea.w = 5000; }), "/safeArea: expected insets"},
        {"resize past the largest screen", with([](auto& r) {
             // The resize falls on the last step, within the recording, so only its width is at
             // fault: 16385 is one more than 2^14.
             r.inputs.push_back({r.frames, poseway::RecordedInput::Kind::Resize, 0, {16385, 844}});
         }),
         "expected a screen size of whole numbers"},
        {"larger than a recording can be", recording + std::string(poseway::kMaxRecordingBytes, ' '),
         "expected a recording of at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = dir / "broken.json";
        std::ofstream(file) << c.text;
        int status = -1;
        std::string printed = Replay(file, status);
        EXPECT_EQ(status, 2) << printed;
        // Searching backwards from position 0 can match only at the start, so the message must
        // open with the file's path.
        EXPECT_EQ(printed.rfind(file.string() + ": ", 0), 0u) << printed;
        EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
        // Exactly one line break means one line of output, with nothing printed before or after
        // the message.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
}

TEST(InputRecording, RoundTripsEveryValueExactly) {
    poseway::InputRecording r;
    r.version = "v";
    r.contentHash = "h";
    // The largest 64-bit value. A double can't hold it, so a seed that passed through one would
    // come back changed.
    r.seed = 18446744073709551615ull;
    r.width = 390;
    r.height = 844;
    r.safeArea = {1, 47, 2, 34};
    r.frames = 9;
    // Neither 0.1 nor 1e-7 is exact in binary, so too few written digits would give back another
    // float, and the comparisons below allow no tolerance.
    r.inputs.push_back({3, poseway::RecordedInput::Kind::Down, 2, {0.1f, 1e-7f}});
    r.inputs.push_back({9, poseway::RecordedInput::Kind::Resize, 0, {844, 390}});
    r.finalPositions.push_back({-1.4947783946990967f, 0.3333333f, 1e-30f});
    auto back = poseway::InputRecording::Parse(r.ToJson(), "r.json");
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.safeArea, r.safeArea);
    ASSERT_EQ(back.inputs.size(), 2u);
    EXPECT_EQ(back.inputs[0].value, r.inputs[0].value);
    EXPECT_EQ(back.inputs[1].kind, poseway::RecordedInput::Kind::Resize);
    EXPECT_EQ(back.finalPositions, r.finalPositions);
}

}  // namespace

// The executable's promise to its user: a bad option or an output that cannot
// be written gets one line on standard error and a failing exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A status of -1 stands for a run that could not be started or did not exit by itself, so it
// matches no expected status.
struct Result {
    int status = -1;
    std::string err, out;
};

// Runs the game with `args` (shell words); standard error and standard output apart.
Result RunPoseway(const std::string& args) {
    // The process id keeps test processes running side by side apart, and the serial keeps the
    // calls within one process apart.
    static int serial = 0;
    auto errFile =
        fs::temp_directory_path() / ("poseway-cli-err-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // The command goes through the shell, so args may hold quotes, command substitution and
    // redirections. The redirection of standard error comes last and touches only that stream:
    // args that send standard output elsewhere still leave the errors in the file.
    std::string cmd = std::string(POSEWAY_EXECUTABLE) + " " + args + " 2>" + errFile.string();
    Result r;
    // popen hands back standard output only, which is why standard error takes the way through a
    // file.
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) r.out += buf;
    // pclose waits for the program to end, so the error file is complete before it is read below.
    int raw = p ? pclose(p) : -1;
    // WEXITSTATUS means something only after a normal exit; a run ended by a signal becomes -1.
    r.status = raw >= 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    fs::remove(errFile);
    return r;
}

// A scratch folder holding a plain file, for paths that run into it.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name of a parameterised test holds a slash, as in RefusedWithOneLineAndStatus2/3, so
        // the path can add two levels. That is why create_directories is used below.
        dir = fs::temp_directory_path() / ("poseway-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would otherwise bring its files
        // into this test.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The temporary stream closes at the end of the statement, so the file is on disk before a
        // test uses it.
        std::ofstream(dir / "file") << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Expand(std::string s) const {
        // Each search starts again from the front, so the loop ends only because the scratch path
        // does not itself contain $D.
        for (auto p = s.find("$D"); p != std::string::npos; p = s.find("$D")) s.replace(p, 2, dir.string());
        return s;
    }
    fs::path dir;
};

struct BadArgs {
    std::string args;  // $D is the scratch folder
    std::string line;  // the whole of standard error, without its newline
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its
// arguments instead of dumping the struct's bytes.
void PrintTo(const BadArgs& b, std::ostream* os) { *os << b.args; }

class BadOptionTest : public CommandLineTest, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(BadOptionTest, RefusedWithOneLineAndStatus2) {
    // Arguments and expected line are expanded with the same folder, so a path the program quotes
    // back matches exactly.
    auto r = RunPoseway("--headless " + Expand(GetParam().args));
    EXPECT_EQ(r.status, 2) << r.err;
    // The whole stream is compared, so a second message or a missing newline fails as well.
    EXPECT_EQ(r.err, Expand(GetParam().line) + "\n");
    EXPECT_EQ(r.out, "") << "nothing runs";
}

const char* kDt = "--dt: expected a positive number of seconds, found ";
const char* kSize = "--size: expected WxH: two whole numbers of pixels from 1 to 16384, found ";
// The safe-area cases pass no --size, so the message names the screen size in force without it. A
// change of that size has to be made here too.
const char* kSafe =
    "--safe-area: expected L,T,R,B: four whole numbers of pixels from 0 that leave part of the 540x1170 screen, found ";
const char* kSeed = "--seed: expected a whole number from 0 to 18446744073709551615, found ";
// Ends before the path, because each case adds its own reason after it.
const char* kShot = "--screenshot: expected a directory that exists or can be created, found ";

std::string Line(const char* head, const char* tail) { return std::string(head) + tail; }

// Many cases sit just past a limit: 18446744073709551616 is one more than 64 bits hold, 1e400 is
// beyond the range of a double, and --safe-area 300,0,240,0 takes 300 + 240 = 540, the whole
// width. Others have a valid beginning with something left over, such as 0.5s or 10x10x10, so a
// parser that stops at the first odd character would be caught. In the printf case the shell puts
// a real newline into the path, and the message must show it as a backslash and an n to stay on
// one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptionTest,
    ::testing::ValuesIn(std::vector<BadArgs>{
        {"--dt nan", Line(kDt, "\"nan\"")},
        {"--dt inf", Line(kDt, "\"inf\"")},
        {"--dt 0", Line(kDt, "\"0\"")},
        {"--dt -0.5", Line(kDt, "\"-0.5\"")},
        {"--dt 1e400", Line(kDt, "\"1e400\"")},
        {"--dt 0.5s", Line(kDt, "\"0.5s\"")},
        {"--size 10x10x10", Line(kSize, "\"10x10x10\"")},
        {"--size 0x10", Line(kSize, "\"0x10\"")},
        {"--size 10x", Line(kSize, "\"10x\"")},
        {"--size 99999999999x10", Line(kSize, "\"99999999999x10\"")},
        {"--size 20000x10", Line(kSize, "\"20000x10\"")},
        {"--size -5x10", Line(kSize, "\"-5x10\"")},
        {"--safe-area 1,2,3,4,5", Line(kSafe, "\"1,2,3,4,5\"")},
        {"--safe-area 1,2,3", Line(kSafe, "\"1,2,3\"")},
        {"--safe-area 99999999999,0,0,0", Line(kSafe, "\"99999999999,0,0,0\"")},
        {"--safe-area 0,-1,0,0", Line(kSafe, "\"0,-1,0,0\"")},
        {"--safe-area 300,0,240,0", Line(kSafe, "\"300,0,240,0\"")},
        {"--seed -1", Line(kSeed, "\"-1\"")},
        {"--seed 18446744073709551616", Line(kSeed, "\"18446744073709551616\"")},
        {"--seed 99999999999999999999999", Line(kSeed, "\"99999999999999999999999\"")},
        {"--seed 0x10", Line(kSeed, "\"0x10\"")},
        {"--levels -3", "--levels: expected a positive whole number of stages, found \"-3\""},
        {"--levels 0", "--levels: expected a positive whole number of stages, found \"0\""},
        {"--frames -1", "--frames: expected a whole number of frames, found \"-1\""},
        {"--screenshot-every 0", "--screenshot-every: expected a positive whole number of frames, found \"0\""},
        {"--autoplay fast", "--autoplay: expected perfect, miss, idle or fall, found \"fast\""},
        {"--autoplay perfect --levels 2 --frames 100",
         "--frames: expected either --frames or --levels: --max-frames caps a --levels run"},
        {"--max-frames 100", "--max-frames: expected --levels as well"},
        {"--levels 2", "--levels: expected --autoplay as well in a headless run: without play no stage ends"},
        {"--content $D/missing", "--content: expected a content directory, found \"$D/missing\" which does not exist"},
        {"--content $D/file", "--content: expected a content directory, found \"$D/file\" which is not a directory"},
        {"--screenshot $D/file", Line(kShot, "\"$D/file\" which is not a directory")},
        {"--screenshot $D/file/shots", Line(kShot, "\"$D/file/shots\" which cannot be created: Not a directory")},
        {"--screenshot /proc/poseway-shots",
         Line(kShot, "\"/proc/poseway-shots\" which cannot be created: No such file or directory")},
        {"--content \"$(printf '$D/no\\nwhere')\"",
         "--content: expected a content directory, found \"$D/no\\nwhere\" which does not exist"},
        {"--frames \"\"", "--frames: expected a whole number of frames, found \"\""},
        {"--autoplay \"\"", "--autoplay: expected perfect, miss, idle or fall, found \"\""},
        {"--content \"\"", "--content: expected a content directory, found \"\" which does not exist"},
        {"--summary \"\"", "--summary: expected a file name, found \"\""},
        {"--record \"\"", "--record: expected a file name, found \"\""},
        {"--replay \"\"", "--replay: expected a file name, found \"\""},
        {"--colour red", "--colour: expected a known option (see --help)"},
        {"--audio-out $D/mix.mp3", "--audio-out: expected a file name ending in .wav, found \"$D/mix.mp3\""},
        {"--audio-out .wav", "--audio-out: expected a file name ending in .wav, found \".wav\""},
        {"--render-scale 0.4", "--render-scale: expected auto, or a number from 0.5 to 1, found \"0.4\""},
        {"--render-scale 1.01", "--render-scale: expected auto, or a number from 0.5 to 1, found \"1.01\""},
        {"--render-scale nan", "--render-scale: expected auto, or a number from 0.5 to 1, found \"nan\""},
        {"--render-scale 0.7x", "--render-scale: expected auto, or a number from 0.5 to 1, found \"0.7x\""},
        {"--render-scale Auto", "--render-scale: expected auto, or a number from 0.5 to 1, found \"Auto\""},
        {"red", "poseway: expected options only (see --help), found \"red\""},
        {"--dt", "--dt: 1 required SECONDS missing (see --help)"},
    }));

struct BadContent {
    std::string file, find, replace;  // one edit to a copy of the content; nothing to find: the whole file
    std::string line;
};

void PrintTo(const BadContent& b, std::ostream* os) { *os << b.file << ": " << b.replace; }

class BadContentLineTest : public CommandLineTest, public ::testing::WithParamInterface<BadContent> {};

// Edits one file in a private copy of the content, then runs the game on it. The copy leaves the
// source content untouched for the other tests.
TEST_P(BadContentLineTest, RefusedWithOneLineAndStatus2) {
    const auto& c = GetParam();
    auto content = dir / "content";
    fs::copy(POSEWAY_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    std::string text;
    {
        std::ifstream in(content / c.file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    if (c.find.empty()) {
        text = c.replace;
    } else {
        // Only the first occurrence is replaced, so the text to find must be long enough to hit
        // the intended place first.
        auto at = text.find(c.find);
        // When the content no longer holds the text, the test stops here instead of running on
        // unedited content and failing with a misleading message.
        ASSERT_NE(at, std::string::npos) << c.find;
        text.replace(at, c.find.size(), c.replace);
    }
    // The stream is a temporary, so the edit is flushed and closed before the game starts reading.
    std::ofstream(content / c.file, std::ios::binary | std::ios::trunc) << text;
    // The small frame count bounds the run should the broken content be accepted after all.
    auto r = RunPoseway("--headless --frames 5 --content " + content.string());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, c.line + "\n");
}

// The cases go from the scene's root to files reached through references, where the line must also
// name the file and the place that refer to them. The @hole case is well formed but points at a
// node without the needed component. In the glTF case the JSON escape puts a newline into the file
// name, and the expected line has "; " in its place, so the report remains one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadContentLineTest,
    ::testing::Values(
        BadContent{"scenes/game.json", "", "[]", "scenes/game.json: /: expected a node object, found an array of 0"},
        BadContent{"ui/overlay.json", "", "\"overlay\"",
                   "ui/overlay.json: /: expected a node object, found the string \"overlay\" (referenced from "
                   "scenes/game.json at /children/20/template)"},
        BadContent{"templates/body_panel.json", "\"text\": \"@label\"", "\"text\": \"@hole\"",
                   "templates/body_panel.json: /components/0/text: expected a reference to a node with a TextMesh "
                   "component, found the string \"@hole\" which has none (referenced from levels/level0.json at "
                   "/components/0/bodyPanelRenderPrefab)"},
        BadContent{"models/mannequin.gltf", "\"uri\": \"mannequin.bin\"", "\"uri\": \"missing\\nparts.bin\"",
                   "models/mannequin.gltf: /: expected a glTF 2.0 model (File not found : missing; parts.bin) "
                   "(referenced from controllers/silhouette.json at /model)"}));

// `--check` loads the content and tells what is wrong with it, and plays nothing.
struct Edit {
    std::string file, find, replace;  // nothing to find: the whole file
};

struct CheckCase {
    // Also the last part of the test's name, so it must be unique in the suite and made of letters
    // and digits.
    const char* name;
    // With no edits the copy is checked as it is.
    std::vector<Edit> edits;  // to a copy of the content
    int status;
    std::string err, out;  // the whole of each stream
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckTest : public CommandLineTest, public ::testing::WithParamInterface<CheckCase> {};

// Errors are expected on standard error and warnings on standard output, and only errors make the
// status 2: a lone warning still exits with 0.
TEST_P(CheckTest, TellsEveryErrorAndWarningAndPlaysNothing) {
    const auto& c = GetParam();
    auto content = dir / "content";
    fs::copy(POSEWAY_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    // Edits are applied in order and each reads the file anew, so two edits to one file would add
    // up.
    for (auto& e : c.edits) {
        std::string text;
        if (!e.find.empty()) {
            std::ifstream in(content / e.file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            text = ss.str();
            auto at = text.find(e.find);
            // ASSERT leaves the test body at once, so the check never runs on content that lacks
            // one of its edits.
            ASSERT_NE(at, std::string::npos) << e.find;
            text.replace(at, e.find.size(), e.replace);
        } else {
            text = e.replace;
        }
        std::ofstream(content / e.file, std::ios::binary | std::ios::trunc) << text;
    }
    auto r = RunPoseway("--check --content " + content.string());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    // The comparison also shows that nothing was played, since a run writes its log to standard
    // output.
    EXPECT_EQ(r.out, c.out);
}

// Renames one entry to a node the model lacks. The name stays close to the real one, which is what
// brings the suggestion at the end of the warning.
const Edit kLackingRib{"templates/player_model.json", "\"RibMuscle.L\"", "\"RibMuscle.Left\""};
const std::string kRibWarning =
    "templates/player_model.json: /components/3/ribMuscleNames: expected nodes of models/mannequin.gltf, the model "
    "beside it, found \"RibMuscle.Left\" which it lacks (did you mean \"RibMuscle.L\"?)\n";
// The file remains valid JSON of the right type, so it is the range check that answers: 9100 is
// past 5000.
const Edit kQueuePastItsEnd{"materials/ground.json", "\"queue\": 2100", "\"queue\": 9100"};
const std::string kQueueError =
    "materials/ground.json: /queue: expected an integer from 0 to 5000 (the default is 2000), found 9100 "
    "(referenced from scenes/game.json at /children/13/components/1/material)\n";

// The cases with two mistakes show that the check goes on after the first and in which order it
// reports: font before material, material before shader. The font is replaced by the single letter
// x, hence "found 1 bytes". The shader edit puts a #define after the version line, so the
// preprocessor turns later uses of u_ViewProj into Vp and no uniform is left under the expected
// name. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTest,
    ::testing::Values(
        CheckCase{"TheShippedContent", {}, 0, "", ""}, CheckCase{"AWarning", {kLackingRib}, 0, "", kRibWarning},
        CheckCase{"AnErrorAndAWarning", {kQueuePastItsEnd, kLackingRib}, 2, kQueueError, kRibWarning},
        CheckCase{"AFontAndAMaterial",
                  {{"fonts/DejaVuSans.ttf", "", "x"}, kQueuePastItsEnd},
                  2,
                  "fonts/DejaVuSans.ttf: /: expected a TrueType font, found 1 bytes\n" + kQueueError,
                  ""},
        // A shader is built as its first draw would build it, past another file's mistake.
        CheckCase{
            "AMaterialAndAShader",
            {kQueuePastItsEnd, {"shaders/toon.vert", "#version 300 es\n", "#version 300 es\n#define u_ViewProj Vp\n"}},
            2,
            kQueueError + "shaders/toon.vert: /: expected a vertex stage that declares and uses uniform mat4 "
                          "u_ViewProj, the camera's projection\n",
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The seed is the largest that 64 bits hold, 2^64 - 1. The insets of 10 at the top and 5 at the
// bottom leave 195 - 15 = 180 rows of the small screen, so they are accepted.
TEST_F(CommandLineTest, ExtremeButValidValuesRun) {
    auto r =
        RunPoseway("--headless --frames 2 --seed 18446744073709551615 --dt 0.25 --size 90x195 --safe-area 0,10,0,5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

struct FailedOutput {
    const char* args;
    const char* line;
};

class FailedOutputTest : public CommandLineTest, public ::testing::WithParamInterface<FailedOutput> {
protected:
    void SetUp() override {
        // The base must go first: it empties and creates the scratch folder, and would wipe out
        // the directories made below.
        CommandLineTest::SetUp();
        // A directory standing where a file should go makes the write fail with "Is a directory",
        // without relying on file permissions.
        fs::create_directories(dir / "summary.json");
        // Blocks the second picture only. This also creates shots itself, so the option's own
        // check of the folder passes and the failure comes during the run.
        fs::create_directories(dir / "shots/frame-00002.png");
    }
};

// The run plays, but what it was asked to write is not there: never exit 0.
TEST_P(FailedOutputTest, ExitsWithStatus1AndOneLineNamingTheFile) {
    auto r = RunPoseway("--headless " + Expand(GetParam().args));
    // Status 1 stands for a run that started and could not deliver, as against 2 for arguments or
    // content refused beforehand.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, Expand(GetParam().line) + "\n");
}

// /dev/full is a Linux device that can be opened but refuses each write for lack of space, so it
// tests the write and not the opening. The redirection in one case is carried out by the shell and
// reaches the game as a broken standard output. The screenshot case asks for 40 / 10 = 4 pictures
// and fails on the second. The last case depends on how long a stage takes: 1500 frames must end
// the first of three stages but not the second, so a change of pace in the content may call for
// another number.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedOutputTest,
    ::testing::Values(FailedOutput{"--autoplay perfect --levels 1 --summary /dev/full",
                                   "--summary: cannot write \"/dev/full\": No space left on device"},
                      FailedOutput{"--autoplay perfect --levels 1 --summary $D/file/s.json",
                                   "--summary: cannot write \"$D/file/s.json\": Not a directory"},
                      FailedOutput{"--autoplay perfect --levels 1 --summary $D/none/s.json",
                                   "--summary: cannot write \"$D/none/s.json\": No such file or directory"},
                      FailedOutput{"--autoplay perfect --levels 1 --summary $D/summary.json",
                                   "--summary: cannot write \"$D/summary.json\": Is a directory"},
                      FailedOutput{"--frames 40 --screenshot $D/shots --screenshot-every 10 --size 60x130",
                                   "--screenshot: cannot write \"$D/shots/frame-00002.png\": Is a directory"},
                      FailedOutput{"--frames 10 >/dev/full", "standard output: cannot write the log"},
                      FailedOutput{"--autoplay perfect --levels 1 --audio-out $D/none/mix.wav",
                                   "--audio-out: cannot write \"$D/none/mix.wav\": No such file or directory"},
                      FailedOutput{"--autoplay perfect --levels 3 --max-frames 1500",
                                   "--max-frames: the run stopped after 1500 frames, with 1 of 3 stages ended"}));

TEST_F(CommandLineTest, LevelsRunsUntilThatManyStagesHaveEnded) {
    // Past what one stage takes many times over: no hidden frame limit ends the run early.
    auto r = RunPoseway("--headless --autoplay perfect --levels 4 --summary " + (dir / "s.json").string());
    // Stops on failure, because the summary read below may then not exist.
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir / "s.json");
    std::stringstream ss;
    ss << in.rdbuf();
    auto text = ss.str();
    size_t stages = 0;
    // The summary is searched, not parsed: the count relies on the key "outcome" appearing once
    // for each stage. Going on from p + 1 moves the search past the match just counted.
    for (auto p = text.find("\"outcome\""); p != std::string::npos; p = text.find("\"outcome\"", p + 1)) ++stages;
    EXPECT_EQ(stages, 4u);
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(CommandLineTest, AudioOutIsForHeadlessRuns) {
    // Without --headless a display would open the window, which plays to the device instead.
    auto r = RunPoseway("--audio-out " + (dir / "mix.wav").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "--audio-out: expected --headless as well: the window plays to the audio device\n");
    // The refusal has to come before the output is opened; even an empty file left behind would
    // fail here.
    EXPECT_FALSE(fs::exists(dir / "mix.wav"));
}

TEST_F(CommandLineTest, OutputsLeaveNoTemporaryFilesBehind) {
    auto shots = dir / "shots";
    auto r =
        RunPoseway("--headless --frames 30 --screenshot " + shots.string() + " --screenshot-every 10 --size 60x130");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    // Takes in whatever the folder holds, so a leftover under any other name makes the list
    // differ.
    for (auto& e : fs::directory_iterator(shots)) names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    // 30 frames with a picture every 10 make 3 files, and their numbers count pictures, not
    // frames.
    EXPECT_EQ(names, (std::vector<std::string>{"frame-00001.png", "frame-00002.png", "frame-00003.png"}));
}

}  // namespace

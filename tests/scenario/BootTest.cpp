/*
 * Checks the start-up log lines in process, stepping frames one at a time to pin when each line
 * appears, and again by running the executable headless and matching the start of its output. A
 * last case gives the executable damaged content and expects exit status 2 with a single line of
 * output.
 */
#include "tests/scenario/SceneFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using BootTest = SceneFixture;

TEST_F(BootTest, FirstReadyAndLevelIndexOneFrameAfterStart) {
    Boot();
    // The social login helper initialises as the scene loads, before the first cycle.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"FacebookHelper.Init..."});
    Steps(1);  // components start in the first frame
    EXPECT_EQ(log.Lines().size(), 1u);
    Steps(1);
    auto lines = log.Texts();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Ready");
    EXPECT_EQ(lines[2], "LevelIndex 0");
    Steps(30);
    EXPECT_EQ(log.Count("Ready"), 1);
}

TEST(Executable, HeadlessRunPrintsTheFirstCycle) {
    int status = 0;
    auto out = RunPoseway("--headless --frames 10", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.rfind("FacebookHelper.Init...\nReady\nLevelIndex 0\n", 0), 0u) << out;
}

TEST(Executable, BrokenContentCopyIsRefusedWithOneClearLine) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's copy.
    auto dir = fs::temp_directory_path() / ("poseway-broken-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(POSEWAY_TEST_CONTENT_DIR, dir, fs::copy_options::recursive);
    auto scene = dir / "scenes/game.json";
    std::string text = ReadFile(scene);
    // The text is read beforehand because opening the stream empties the file; the temporary
    // stream closes at the end of this statement, so the cut file is complete before the
    // executable starts.
    std::ofstream(scene) << text.substr(0, text.size() / 2);  // cut in half: unparsable
    int status = 0;
    auto out = RunPoseway("--headless --frames 10 --content " + dir.string(), status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out.rfind("scenes/game.json: line ", 0), 0u) << out;
    EXPECT_NE(out.find("expected valid JSON"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    fs::remove_all(dir);
}

}  // namespace

// Content edited while the game runs shows at the next stage; a bad edit
// keeps the running content, says why on the developer panel, and recovers
// once the file is fixed.
#include "tests/scenario/SceneFixture.h"

#include "game/directors/IGameStateDirector.h"
#include "game/directors/dev/DevPanel.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"

#include "engine/ui/Text.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace poseway;

// Runs the game on a private copy of the content and edits that copy as a developer would. The
// tests overwrite the first level's file with a new scroll speed or a cut-off text, then either
// call the runner's poll themselves or let its clock do so. A retry starts the stage again, and
// the level's speed then tells which content was taken up.
class LiveReloadTest : public SceneFixture {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("poseway-reload-" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id would mix old edits into the
        // copy.
        fs::remove_all(dir);
        fs::copy(POSEWAY_TEST_CONTENT_DIR, dir, fs::copy_options::recursive);
        level0 = ReadFile(dir / "levels/level0.json");
        app::RunOptions o;
        o.session.contentDir = dir.string();
        o.liveReload = true;
        runner = std::make_unique<app::Runner>(o, nullptr);
        session = &runner->GetSession();
        Steps(3);
    }
    void TearDown() override {
        // The runner goes before the directory, so it never runs with its content deleted.
        runner.reset();
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the next poll reads a
    // complete file.
    void WriteLevel0(const std::string& text) { std::ofstream(dir / "levels/level0.json") << text; }
    std::string Level0WithSpeed(const std::string& speed) {
        std::string s = level0;
        const std::string key = "\"_scrollSpeed\": 8,";
        // The level file must hold this key exactly as spelled, since replace throws when find
        // returns npos. The speed goes in unquoted, so "13" becomes a JSON number.
        s.replace(s.find(key), key.size(), "\"_scrollSpeed\": " + speed + ",");
        return s;
    }
    float Speed() { return Level()->GetScrollSpeed(); }
    void Retry() {
        Director().RetryStage();
        Steps(3);
    }
    const engine::Text* ErrorText() { return World().FindComponent<DevPanel>(true)->contentErrorText.Get(); }

    fs::path dir;
    std::string level0;
};

TEST_F(LiveReloadTest, ANewSpeedShowsAtTheNextStage) {
    ASSERT_EQ(Speed(), 8);
    WriteLevel0(Level0WithSpeed("13"));
    EXPECT_TRUE(runner->PollContent());
    EXPECT_EQ(Speed(), 8) << "the stage that runs keeps its level";
    Retry();
    EXPECT_EQ(Speed(), 13);
    EXPECT_FALSE(runner->PollContent()) << "nothing changed since";
}

TEST_F(LiveReloadTest, ABrokenEditKeepsTheContentAndRecoversWhenFixed) {
    WriteLevel0(Level0WithSpeed("13"));
    ASSERT_TRUE(runner->PollContent());
    WriteLevel0(level0.substr(0, level0.size() / 2));
    EXPECT_FALSE(runner->PollContent());
    EXPECT_EQ(runner->GetContentError().rfind("levels/level0.json: line ", 0), 0u) << runner->GetContentError();
    ASSERT_NE(ErrorText(), nullptr);
    EXPECT_EQ(ErrorText()->text, runner->GetContentError());
    EXPECT_TRUE(ErrorText()->GetNode().IsActiveInHierarchy());
    // The running stage still has speed 8 here, so 13 shows that the last accepted content was
    // kept, not merely the running level.
    Retry();
    EXPECT_EQ(Speed(), 13) << "the last good content is kept";

    WriteLevel0(Level0WithSpeed("9.5"));
    EXPECT_TRUE(runner->PollContent());
    EXPECT_EQ(runner->GetContentError(), "");
    EXPECT_FALSE(ErrorText()->GetNode().IsActiveInHierarchy());
    Retry();
    EXPECT_EQ(Speed(), 9.5f);
}

TEST_F(LiveReloadTest, TheClockPollsOnceASecond) {
    WriteLevel0(Level0WithSpeed("12"));
    // With the three steps of SetUp this makes 73 ticks, about 1.2 seconds at 60 Hz. The test
    // never calls PollContent itself.
    Steps(70);  // past a second of the driver's clock
    Retry();
    EXPECT_EQ(Speed(), 12);
}

}  // namespace

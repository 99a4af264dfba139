// The same seed draws the same pictures in every process, not only the same
// summary: nothing the picture shows may follow where the heap put things.
#include "tests/scenario/Executable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

TEST(RepeatTest, TwoRunsOfOneSeedDrawTheSamePictures) {
    fs::path dir = fs::temp_directory_path() / ("poseway-repeat-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Two stages: effects go back to their pools between them and come out again at the second finish.
    for (const char* run : {"a", "b"}) {
        RunResult r = RunExecutable(
            "--headless --autoplay perfect --levels 2 --seed 1 --size 180x390 --screenshot " + (dir / run).string(),
            dir / (std::string(run) + "-log"));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    int compared = 0;
    for (const auto& shot : fs::directory_iterator(dir / "a")) {
        fs::path other = dir / "b" / shot.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        EXPECT_EQ(ReadFile(shot.path()), ReadFile(other)) << shot.path().filename() << " differs between two runs";
        ++compared;
    }
    EXPECT_GT(compared, 40);
    fs::remove_all(dir);
}

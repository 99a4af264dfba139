/*
 * Checks on a real scratch folder that WriteOutputFile puts the given bytes at a path, or returns
 * false with the system's reason and leaves the folder unchanged. Each test starts from one
 * subfolder, "folder", and one file, "plain", holding "old". Comparing the full list of names
 * after a call therefore shows a stray or lost file as well as wrong content. The refusals run one
 * test body over a table of paths.
 */
#include "engine/core/OutputFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests in one process reuse the name, so SetUp clears it first.
        dir = fs::temp_directory_path() / ("poseway-output-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        std::ofstream(dir / "plain") << "old";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // Directory iteration has no set order, so the names are sorted before they meet a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

TEST_F(OutputFileTest, ReplacesAFileWholeAndLeavesNothingElse) {
    // 3 << 20 is 3,145,728 bytes, against the three bytes of "old" that they replace.
    std::string big(3 << 20, 'z');
    ASSERT_TRUE(engine::WriteOutputFile((dir / "plain").string(), big));
    EXPECT_EQ(Read(dir / "plain"), big);
    ASSERT_TRUE(engine::WriteOutputFile((dir / "new.json").string(), "{}\n"));
    EXPECT_EQ(Read(dir / "new.json"), "{}\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "new.json", "plain"}));
}

struct Refusal {
    const char* path;  // below the scratch folder, or absolute
    const char* reason;
};

class OutputFileRefusalTest : public OutputFileTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OutputFileRefusalTest, FailsWithTheReasonAndLeavesTheFolderAsItWas) {
    // An empty path has the terminator as its first character, so it is joined to the scratch
    // folder and names that folder itself, hence "Is a directory".
    std::string path = GetParam().path[0] == '/' ? GetParam().path : (dir / GetParam().path).string();
    std::string error;
    EXPECT_FALSE(engine::WriteOutputFile(path, "data", &error));
    EXPECT_EQ(error, GetParam().reason);
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_EQ(Read(dir / "plain"), "old");
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileRefusalTest,
                         ::testing::Values(Refusal{"/dev/full", "No space left on device"},
                                           Refusal{"plain/under", "Not a directory"},
                                           Refusal{"missing/out.json", "No such file or directory"},
                                           Refusal{"folder", "Is a directory"}, Refusal{"", "Is a directory"}));

TEST_F(OutputFileTest, WritesDevicesAndLinksInPlace) {
    // Neither can be replaced by a rename; the bytes go through them.
    EXPECT_TRUE(engine::WriteOutputFile("/dev/null", "data"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    fs::create_symlink(dir / "plain", dir / "link");
    ASSERT_TRUE(engine::WriteOutputFile((dir / "link").string(), "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(Read(dir / "plain"), "new");
}

}  // namespace

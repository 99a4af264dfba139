// A second skinned model swapped in by content alone: the figure the mannequin
// tool writes with --figure has the same body under its own bone names, turned
// rest frames and its own ragdoll file. With the templates and controllers
// pointed at it, stages play as they do with the mannequin; the cross-file
// checks still hold it to the files that name it.
#include "tests/scenario/Executable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace second_model {

namespace fs = std::filesystem;
using nlohmann::json;

// The figure's name for a mannequin bone.
std::string FigureBone(std::string name) {
    for (auto& c : name) c = c == '.' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "fig_" + name;
}

class SecondModel : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("poseway-figure-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        content = root / "content";
        fs::copy(POSEWAY_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }

    // The game plays states by name, whatever clips they play: the figure's clips get names of their own.
    static std::string FigureClip(const std::string& name) { return "fig_" + name; }

    // Points every body template and controller at the figure; returns how many files changed.
    int SwapInFigure() {
        int changed = 0;
        auto edit = [&](const fs::path& p, auto&& f) {
            json j = json::parse(ReadFile(p));
            f(j);
            std::ofstream(p) << j.dump(1);
            ++changed;
        };
        for (auto& e : fs::directory_iterator(content / "templates")) {
            if (e.path().filename().string().find("_model.json") == std::string::npos) continue;
            edit(e.path(), [](json& t) {
                for (auto& c : t["components"]) {
                    if (c["type"] == "Model") c["model"] = "models/figure.gltf";
                    if (c["type"] == "Ragdoll") c["ragdoll"] = "models/figure.ragdoll.json";
                    if (c.contains("ribMuscleNames"))
                        for (auto& n : c["ribMuscleNames"]) n = FigureBone(n);
                }
            });
        }
        edit(content / "models/figure.gltf", [](json& g) {
            for (auto& clip : g["animations"]) clip["name"] = FigureClip(clip["name"]);
        });
        for (auto& e : fs::directory_iterator(content / "controllers")) {
            edit(e.path(), [](json& c) {
                c["model"] = "models/figure.gltf";
                for (auto& layer : c["layers"])
                    for (auto& state : layer["states"]) state["clip"] = FigureClip(state["clip"]);
                for (auto& layer : c["layers"])
                    if (layer.contains("mask"))
                        for (auto& n : layer["mask"]) n = FigureBone(n);
            });
        }
        return changed;
    }

    struct Result {
        int status;
        std::string log, summary, err;
    };
    Result Play(const fs::path& dir, const std::string& mode, int seed) {
        auto tag = dir.filename().string() + "-" + mode;
        auto summary = root / (tag + ".json");
        RunResult run = RunExecutable("--headless --autoplay " + mode + " --levels 2 --seed " + std::to_string(seed) +
                                          " --content " + dir.string() + " --summary " + summary.string(),
                                      root / tag);
        return {run.status, run.out, ReadFile(summary), run.err};
    }

    fs::path root, content;
};

TEST_F(SecondModel, IsAnotherModelWithTheSameBody) {
    json figure = json::parse(ReadFile(content / "models/figure.gltf"));
    json mannequin = json::parse(ReadFile(content / "models/mannequin.gltf"));
    ASSERT_EQ(figure["nodes"].size(), mannequin["nodes"].size());
    int turned = 0;
    for (int joint : figure["skins"][0]["joints"]) {
        EXPECT_NE(figure["nodes"][joint]["name"], mannequin["nodes"][joint]["name"]) << joint;
        EXPECT_FALSE(mannequin["nodes"][joint].contains("rotation")) << joint;
        turned += figure["nodes"][joint].contains("rotation");
    }
    EXPECT_GT(turned, 10);  // its bones rest turned, the mannequin's do not
    EXPECT_NE(ReadFile(content / "models/figure.ragdoll.json").find("fig_hips"), std::string::npos);
}

// Every mode: the judge, the followers and the ragdoll of a miss or a fall see the same body.
TEST_F(SecondModel, PlaysStagesAsTheMannequinDoes) {
    const fs::path original = root / "original";
    fs::copy(content, original, fs::copy_options::recursive);
    ASSERT_GE(SwapInFigure(), 10);
    for (const char* mode : {"perfect", "miss", "fall"}) {
        Result withFigure = Play(content, mode, 3), withMannequin = Play(original, mode, 3);
        EXPECT_EQ(withFigure.status, 0) << withFigure.err;
        EXPECT_EQ(withFigure.err, "");
        EXPECT_NE(withFigure.summary.find("\"outcome\""), std::string::npos) << mode;
        EXPECT_EQ(withFigure.summary, withMannequin.summary) << mode;
        EXPECT_EQ(withFigure.log, withMannequin.log) << mode;
    }
}

// Half a swap is caught before anything is built: the controllers still play the mannequin.
TEST_F(SecondModel, HalfASwapNamesBothFiles) {
    SwapInFigure();
    fs::copy_file(fs::path(POSEWAY_TEST_CONTENT_DIR) / "controllers/player.json", content / "controllers/player.json",
                  fs::copy_options::overwrite_existing);
    Result r = Play(content, "perfect", 1);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("templates/player_model.json: /components/0/controller: expected a controller of "
                          "models/figure.gltf",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("models/mannequin.gltf"), std::string::npos) << r.err;
}

}  // namespace second_model

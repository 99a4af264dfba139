// A glTF reader's complaint reaches the user as one line, with the file
// that refers to the model.
#include "engine/animation/Animation.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Each case pairs the text of a faulty glTF with the line its load must report. The fixture fills
// a registry and an empty directory, the test writes the model and a figure that refers to it, and
// the loader reads the figure from there. The thrown text is compared whole, so a stray newline or
// a missing reference fails the case.
struct ModelErrorCase {
    const char* name;
    std::string gltf;
    std::string line;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const ModelErrorCase& c, std::ostream* os) { *os << c.name; }

class ModelErrorLineTest : public ::testing::TestWithParam<ModelErrorCase> {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs apart. Cases in one process share the path, hence
        // the removal before each.
        root = std::filesystem::temp_directory_path() / ("poseway-model-error-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "models");
        RegisterAnimationContent(registry);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
    ContentRegistry registry;
};

TEST_P(ModelErrorLineTest, IsOneLineNamingTheHolder) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // loader opens it.
    std::ofstream(root / "models/m.gltf", std::ios::binary) << GetParam().gltf;
    std::ofstream(root / "figure.json")
        << R"({"children": [{"components": [{"type": "Model", "model": "models/m.gltf"}]}]})";
    ContentLoader loader(registry, root.string());
    try {
        loader.LoadTemplate("figure.json");
        ADD_FAILURE() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  GetParam().line + " (referenced from figure.json at /children/0/components/0/model)");
    }
}

// Leaves the JSON object open after a comma; each case adds one property and the closing brace.
const std::string kHead = R"({"asset": {"version": "2.0"}, )";

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelErrorLineTest,
    ::testing::Values(
        ModelErrorCase{"ReaderMessageWithANewline",
                       kHead + R"("buffers": [{"uri": "gone\nfor good.bin", "byteLength": 4}]})",
                       "models/m.gltf: /: expected a glTF 2.0 model (File not found : gone; for good.bin)"},
        ModelErrorCase{"ReaderMessageEndingInANewline", kHead + R"("buffers": [{"uri": "m.bin", "byteLength": 4}]})",
                       "models/m.gltf: /: expected a glTF 2.0 model (File not found : m.bin)"},
        ModelErrorCase{"MissingProperty", kHead + R"("accessors": [{"count": 1, "type": "SCALAR"}]})",
                       "models/m.gltf: /: expected a glTF 2.0 model ('componentType' property is missing in "
                       "Accessor.)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

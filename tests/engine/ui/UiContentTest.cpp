/*
 * Checks that UI described as JSON turns into live nodes that lay out and take clicks, and that
 * bad values are refused with a usable location. The fixture registers the UI types, writes each
 * JSON text to a file in a temporary directory and loads it as a template. One test instantiates
 * the template in a UiTestWorld and inspects the result; the other expects loading itself to
 * throw.
 */
#include "tests/engine/ui/UiTestWorld.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

class UiContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        root =
            std::filesystem::temp_directory_path() / ("poseway-ui-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root);
        // Has to come before any Load, which resolves component types through this registry.
        RegisterUiContent(registry);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::shared_ptr<const Template> Load(const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the loader below sees
        // the whole text. A second call in the same test overwrites the file.
        std::ofstream(root / "ui.json") << text;
        ContentLoader loader(registry, root.string());
        return loader.LoadTemplate("ui.json");
    }

    std::filesystem::path root;
    ContentRegistry registry;
};

TEST_F(UiContentTest, BuildsAWorkingOverlayFromContent) {
    // "@next" refers to the node's id, not to its name "Next".
    auto tmpl = Load(R"({"name": "Overlay", "components": [
          {"type": "Canvas", "referenceResolution": [540, 960], "matchWidthOrHeight": 1, "sortOrder": 2}],
        "children": [
          {"id": "group", "name": "Group", "components": [
             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             {"type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": true}],
           "children": [
             {"id": "next", "name": "Next", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [10, 20], "sizeDelta": [100, 50]},
                {"type": "Image", "color": "#ff0000"},
                {"type": "Button", "targetGraphic": "@next", "pressedColor": [0.5, 0.5, 0.5, 1]}]},
             {"name": "Title", "components": [
                {"type": "RectTransform"},
                {"type": "Text", "text": "Level 1", "fontSize": 60, "alignment": "UpperLeft", "bold": true,
                 "color": [0, 0, 0, 1]}]}]}]})");
    uitest::UiTestWorld ui;  // 1080x1920: scale 2 from the 540x960 reference
    Node& overlay = Instantiate(ui.world, *tmpl);

    EXPECT_EQ(overlay.GetComponent<Canvas>()->sortOrder, 2);
    Node* next = overlay.FindDescendant("Next");
    ASSERT_NE(next, nullptr);
    auto corners = next->GetComponent<RectTransform>()->GetWorldCorners();
    // The group fills the canvas, so the button starts at the screen's bottom-left: (10, 20) * 2 =
    // (20, 40), and adding (100, 50) * 2 gives (220, 140).
    EXPECT_EQ(corners[0], glm::vec2(20, 40));
    EXPECT_EQ(corners[2], glm::vec2(220, 140));
    // A colour of six hex digits carries no alpha and must come out opaque.
    EXPECT_EQ(next->GetComponent<Image>()->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(next->GetComponent<Button>()->GetTargetGraphic(), next->GetComponent<Image>());
    auto* title = overlay.FindDescendant("Title")->GetComponent<Text>();
    EXPECT_EQ(title->GetText(), "Level 1");
    EXPECT_EQ(title->alignment, TextAnchor::UpperLeft);
    EXPECT_TRUE(title->bold);
    EXPECT_FLOAT_EQ(overlay.FindDescendant("Group")->GetComponent<CanvasGroup>()->alpha, 0.5f);

    int clicks = 0;
    auto sub = next->GetComponent<Button>()->OnClick().Subscribe([&](const rx::Unit&) { ++clicks; });
    // The point lies inside the button's pixels, x 20 to 220 and y 40 to 140.
    ui.Click({100, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiContentTest, RefusesABadColourAndAnUnknownAlignment) {
    for (const char* bad : {R"({"name": "A", "components": [{"type": "Image", "color": "red"}]})",
                            R"({"name": "A", "components": [{"type": "Text", "alignment": "Centre"}]})"}) {
        try {
            Load(bad);
            // Reached only if loading did not throw. The failure is not fatal, so the second text
            // is still tried.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ContentError& e) {
            // The error names the path as given to LoadTemplate, without the temporary directory.
            EXPECT_EQ(e.file, "ui.json");
            // Component indices count from 0, and each text holds a single component.
            EXPECT_NE(e.where.find("components/0"), std::string::npos) << e.what();
        }
    }
}

}  // namespace

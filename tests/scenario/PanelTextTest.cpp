// Every text of the state panels stays inside its plate through the panels'
// entrances, drawn with the game's own fonts, on phones of four shapes.
#include "tests/scenario/SceneFixture.h"

#include "game/gamestatepanels/FailPanel.h"
#include "game/gamestatepanels/ReadyPanel.h"
#include "game/gamestatepanels/ResultPanel.h"

#include "engine/ui/FontCache.h"
#include "engine/ui/Image.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/OverlayWalk.h"
#include "engine/ui/Text.h"

#include <string>

namespace {

using namespace poseway;

// Measures the glyphs that the state panels really draw and compares them with the plates behind
// them. SetUp boots the scene at one phone size with real fonts and waits for the first level.
// Each test then drives the director into a state and hands the panel to CheckThrough, which steps
// the entrance frame by frame. On each frame the overlay is walked afresh, and the bounds of each
// text's vertices are held against the plate PlateOf finds.
struct PhoneCase {
    const char* name;
    int width, height;
};
// GoogleTest calls this to print the parameter of a failed test, so the message shows the phone's
// name.
void PrintTo(const PhoneCase& c, std::ostream* os) { *os << c.name; }

class PanelTextTest : public SceneFixture, public ::testing::WithParamInterface<PhoneCase> {
protected:
    void SetUp() override {
        Boot();
        // The screen is a module of the world, so it can be sized only after Boot has made one.
        World().GetModule<engine::Screen>()->SetSize(GetParam().width, GetParam().height);
        const std::string fonts = std::string(POSEWAY_TEST_CONTENT_DIR) + "/fonts/";
        _overlay = World().GetModule<engine::Overlay>();
        _overlay->SetTextShaper(
            std::make_unique<engine::FontCache>(fonts + "DejaVuSans.ttf", fonts + "DejaVuSans-Bold.ttf"));
        // StepUntil gives up quietly after 6000 frames, so a level that never comes shows up later
        // as a failed check.
        StepUntil([&] { return log.Contains("LevelCreated"); });
    }
    // The plate a text must keep to: the one it names, else the nearest image at or above it.
    static engine::Rect PlateOf(const engine::Text& text) {
        if (auto* within = text.fitWithin.Get()) return within->GetScreenRect();
        // The walk starts at the text's own node, so an image there wins over one on a parent.
        // Nodes with an image but no RectTransform are passed over.
        for (const engine::Node* n = &text.GetNode(); n; n = n->GetParent())
            if (n->GetComponent<engine::Image>() && n->GetComponent<engine::RectTransform>())
                return n->GetComponent<engine::RectTransform>()->GetScreenRect();
        return engine::Rect();
    }
    // Checks every text drawn under `panel` this frame; says how many it saw.
    int ExpectTextsInsidePlates(const engine::Node& panel, const std::string& when) {
        std::vector<engine::OverlayItem> items;
        engine::OverlayWalk().Collect(World(), items);
        int seen = 0;
        for (auto& item : items) {
            auto* text = dynamic_cast<engine::Text*>(item.graphic);
            if (!text || text->GetText().empty() || !text->GetNode().IsDescendantOf(panel)) continue;
            // A list of its own for each text keeps the vertices of other graphics out of the
            // bounds.
            engine::DrawList2D list;
            text->Fill({list, item.frame, glm::vec4(1), _overlay->GetTextShaper()});
            if (list.vertices.empty()) continue;
            ++seen;
            // The bounds start inside out, so the first vertex sets both corners.
            glm::vec2 mn(1e9f), mx(-1e9f);
            for (auto& v : list.vertices) {
                mn = glm::min(mn, v.position);
                mx = glm::max(mx, v.position);
            }
            engine::Rect plate = PlateOf(*text);
            // Half a pixel of slack on each side: a plate from x 20 to 340 accepts glyphs from
            // 19.5 to 340.5.
            const float px = 0.5f;
            EXPECT_TRUE(mn.x >= plate.x - px && mx.x <= plate.GetMax().x + px && mn.y >= plate.y - px &&
                        mx.y <= plate.GetMax().y + px)
                << '"' << text->GetText() << "\" " << when << ": glyphs x " << mn.x << ".." << mx.x << " y " << mn.y
                << ".." << mx.y << ", plate x " << plate.x << ".." << plate.GetMax().x << " y " << plate.y << ".."
                << plate.GetMax().y;
        }
        return seen;
    }
    // Steps through `seconds` of an entrance, checking the panel's texts every frame.
    void CheckThrough(const engine::Node& panel, float seconds, const std::string& what) {
        int seen = 0;
        // The cast drops any fraction of a frame, so 3 seconds come to about 180 frames. The loop
        // ends at the first failure, which keeps one overflowing text from being reported on every
        // later frame.
        for (int f = 0; f < static_cast<int>(seconds / kDt) && !HasFailure(); ++f) {
            Frame();
            // The largest count is kept, because a panel may draw no text on some frames of its
            // entrance.
            seen = std::max(seen, ExpectTextsInsidePlates(panel, what + " frame " + std::to_string(f)));
        }
        // Without this the test would pass when the panel never appeared, as no text would have
        // been checked.
        EXPECT_GT(seen, 0) << what << ": no text drawn";
    }

    engine::Overlay* _overlay = nullptr;
};

TEST_P(PanelTextTest, ResultTextsStayInsideTheirPlateAsTheyBounceIn) {
    auto& result = World().FindComponent<ResultPanel>(true)->GetNode();
    // Ten walls and three walls lead to the two results, named "stage clear" and "wall stop" in
    // the messages.
    for (int walls : {10, 3}) {
        Director().FinishStage(std::make_shared<FinishMessage>(walls));
        CheckThrough(result, 2.6f, walls == 10 ? "stage clear" : "wall stop");
        // Leaving the result lets the second count of walls start from a new entrance.
        Director().NextStage();
        Steps(3);
    }
}

TEST_P(PanelTextTest, FailTextAndRetryStayInsideTheirPlatesAsTheyDropAndRise) {
    Director().FailStage(std::make_shared<FailMessage>());
    CheckThrough(World().FindComponent<FailPanel>(true)->GetNode(), 3.0f, "fail");
}

TEST_P(PanelTextTest, ReadyTitleStaysInsideItsPlateAsItPops) {
    Director().NextStage();
    CheckThrough(World().FindComponent<ReadyPanel>(true)->GetNode(), 1.5f, "ready");
}

// Test names may not hold a dot, so the 9 to 19.5 phone is spelled with an underscore.
INSTANTIATE_TEST_SUITE_P(Phones, PanelTextTest,
                         ::testing::Values(PhoneCase{"Ratio9x16At360", 360, 640},
                                           PhoneCase{"Ratio9x19_5At360", 360, 780},
                                           PhoneCase{"Ratio9x21At360", 360, 840}, PhoneCase{"Ratio3x4", 540, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

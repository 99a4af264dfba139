/*
 * Relays clicks on the next button into the panel's own stream, writes the texts, and plays the
 * entrance as a single tween sequence. SetTexts looks for a Text component on the same nodes that
 * Show scales, so text1 and text2 must carry one for the words to appear. Show hides the button at
 * once and leaves the rest to the sequence, whose steps add up to 1.0 + 0.2 + 0.5 s.
 */
#include "game/gamestatepanels/ResultPanel.h"

#include "engine/scene/SceneStreams.h"
#include "engine/tween/Tween.h"

namespace poseway {

using engine::Ease;

void ResultPanel::Start() {
    if (auto* button = nextButton.Get())
        engine::AddTo(button->OnClick().Subscribe([this](const engine::rx::Unit& u) { _clickNextButton.OnNext(u); }),
                      *this);
}

void ResultPanel::SetTexts(const std::string& headline, const std::string& line, const std::string& stage) {
    for (auto [node, value] : {std::pair{text1.Get(), &headline}, {text2.Get(), &line}})
        if (auto* t = node ? node->GetComponent<engine::Text>() : nullptr) t->SetText(*value);
    SetTitle(stage);
}

void ResultPanel::Show() {
    engine::Ref<engine::Node> self(GetNode());
    engine::Ref<engine::Button> button = nextButton;
    // Hidden before the sequence turns the panel on; a button left active would otherwise show
    // while the texts still bounce.
    if (button) button->GetNode().SetActive(false);

    // Missing parts of the panel leave their time on the timeline, so the button keeps its moment.
    auto sequence = GetWorld().AttachModule<engine::TweenRunner>().CreateSequence().SetLink(*this);
    sequence.AppendCallback([self] {
        if (auto* n = self.Get()) n->SetActive(true);
    });
    if (text1)
        sequence.Append(engine::TweenScale(*text1, glm::vec3(1), 1.0f).From(glm::vec3(3)).SetEase(Ease::OutBounce));
    else
        sequence.AppendInterval(1.0f);
    // Joins the first text, or the interval standing in for it, so a missing second text needs no
    // filler.
    if (text2)
        sequence.Join(engine::TweenScale(*text2, glm::vec3(1), 1.0f).From(glm::vec3(3)).SetEase(Ease::OutBounce));
    sequence.AppendInterval(0.2f);
    sequence.AppendCallback([button] {
        if (auto* b = button.Get()) {
            b->GetNode().SetActive(true);
            b->SetInteractable(false);
        }
    });
    if (button)
        sequence.Join(
            engine::TweenScale(button->GetNode(), glm::vec3(1), 0.5f).From(glm::vec3(0.2f)).SetEase(Ease::OutBounce));
    else
        sequence.AppendInterval(0.5f);
    sequence.AppendCallback([button] {
        if (auto* b = button.Get()) b->SetInteractable(true);
    });
}

}  // namespace poseway

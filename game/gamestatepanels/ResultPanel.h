#pragma once
// The panel of the Result cycle: its texts bounce in, then the next button
// pops up and becomes clickable 1.7 s after Show.
#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace poseway {

class ResultPanel : public engine::Component {
public:
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Node> text1;
    engine::Ref<engine::Node> text2;
    engine::Ref<engine::Text> stageText;

    engine::rx::Observable<engine::rx::Unit> OnClickNextButton() const { return _clickNextButton.AsObservable(); }

    void SetTitle(const std::string& title) {
        if (auto* t = stageText.Get()) t->SetText(title);
    }
    // The headline, the line under it and the stage line, for the way the run ended.
    void SetTexts(const std::string& headline, const std::string& line, const std::string& stage);
    // Starts the entrance; it is never stopped, not even by Hide.
    void Show();
    void Hide() { GetNode().SetActive(false); }

protected:
    void Start() override;

private:
    engine::rx::Subject<engine::rx::Unit> _clickNextButton;
};

}  // namespace poseway

#pragma once
// The panel of the Fail cycle: on every showing the background darkens, the
// fail text drops in from 700 above (or from higher, so that it starts wholly
// above a tall screen) and the retry button rises from 700 below; hiding stops
// the two moves where they stand.
#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

namespace poseway {

class FailPanel : public engine::Component {
public:
    engine::Ref<engine::Button> retryButton;
    engine::Ref<engine::Image> background;
    engine::Ref<engine::RectTransform> failText;

    engine::rx::Observable<engine::rx::Unit> OnClickRetryButton() const { return _clickRetryButton.AsObservable(); }

    static constexpr float kEntranceOffset = 700;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Canvas units the fail text must rise above its start to clear the screen's top edge.
    float FailTextRiseToClearTheTop(engine::RectTransform& text) const;

    engine::Ref<engine::RectTransform> _retryButtonTransform;
    glm::vec2 _retryButtonOnEnablePosition{0};
    glm::vec2 _failTextOnEnablePosition{0};
    engine::rx::Subject<engine::rx::Unit> _clickRetryButton;
};

}  // namespace poseway

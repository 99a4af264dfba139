#include "game/machines/ui/TextPop.h"

#include "engine/tween/Tween.h"

namespace poseway {

void TextPop::OnEnable() {
    engine::Node& node = GetNode();
    engine::Ref<engine::Node> self(node);
    // Relative moves start from wherever the node stands, so a pop ends where it began.
    _sequence =
        GetWorld()
            .AttachModule<engine::TweenRunner>()
            .CreateSequence()
            .Append(engine::TweenLocalMoveY(node, kPopHeight, 0).SetRelative())
            .Append(engine::TweenLocalMoveY(node, -kPopHeight, 1).SetRelative().SetEase(engine::Ease::OutBounce))
            .AppendCallback([this, self] {
                if (finishOnDestroy && self) GetWorld().Destroy(*self);
            });
}

// Lands at the end state at once; the sequence's own callback is not run.
void TextPop::OnDisable() { _sequence.Complete(); }

void TextPop::OnDestroy() { _sequence.Kill(); }

}  // namespace poseway

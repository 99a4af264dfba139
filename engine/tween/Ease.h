#pragma once
// Ease curves for tweens: progress 0..1 in, eased progress out (0 at 0, 1 at 1;
// back and elastic overshoot in between). Robert Penner's equations, as tweeny
// ships them. Not an animation curve editor; authored curves live with animation.
namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Eased progress at `t`, clamped to [0, 1] first.
float EvaluateEase(Ease ease, float t);

}  // namespace engine

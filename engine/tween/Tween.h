#pragma once
// Tweens: time-based moves of floats, vectors, colours, rotations and node
// transforms with eases, delays, loops and relative ends; sequences with append,
// join, interval and callback; kill, complete and kill by target. Driven by the
// world's TweenRunner in the Update hooks. Not for physics or animation clips.
//
//   auto& tweens = world.AttachModule<TweenRunner>();
//   _weight = tweens.Float(0, 1, 0.5f, [this](float w) { animator->SetLayerWeight(1, w); }).SetLink(*this);
//   tweens.CreateSequence()
//       .Append(TweenScale(title, glm::vec3(1), 1).From(glm::vec3(3)).SetEase(Ease::OutBounce))
//       .AppendInterval(0.2f)
//       .AppendCallback([this] { ShowButton(); });
#include "engine/tween/Ease.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenRunner.h"

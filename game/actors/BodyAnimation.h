#pragma once
// The names the game plays its figures' controllers by, not clip names: the
// fixed states, the flutter layer and the parameters, and what each figure
// plays of them. Content is checked against these when it loads, so a
// controller that lacks one is refused instead of standing still.
#include "engine/animation/AnimatorController.h"

#include <string_view>

namespace poseway::body_animation {

// States of the base layer.
inline constexpr std::string_view kMusclePose = "MusclePose";  // the pose by lateral ratio, by normalized time
inline constexpr std::string_view kWalk = "Walk";              // the mate's, held at the same ratio
inline constexpr std::string_view kDance = "Dance";            // at the finish
// The override layer on the lower legs and feet, faded in while running off the middle.
inline constexpr int kFlutterLayer = 1;
// Parameters.
inline constexpr std::string_view kRun = "run";
inline constexpr std::string_view kRunMultiplier = "runMultiplier";
inline constexpr std::string_view kDanceParameter = "dance";
inline constexpr std::string_view kRandomizer = "randomizer";

inline engine::AnimatorControllerUse PlayerUse() {
    using T = engine::AnimatorParameterType;
    return {"the player",
            {kMusclePose, kDance},
            kFlutterLayer + 1,
            {{kRun, T::Bool}, {kRunMultiplier, T::Float}, {kDanceParameter, T::Bool}, {kRandomizer, T::Float}}};
}
inline engine::AnimatorControllerUse FollowerUse() { return {"a follower", {kMusclePose}, kFlutterLayer + 1, {}}; }
inline engine::AnimatorControllerUse MateUse() { return {"a mate", {kWalk}, 1, {}}; }
inline engine::AnimatorControllerUse ShadowUse() { return {"the shadow figure", {kMusclePose}, 1, {}}; }
inline engine::AnimatorControllerUse SilhouetteUse() { return {"a silhouette", {kMusclePose}, 1, {}}; }

}  // namespace poseway::body_animation

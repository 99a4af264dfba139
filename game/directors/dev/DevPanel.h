#pragma once
// The developer panel of development builds: buttons that fail, retry or
// advance the stage and toggle the run camera, a cursor marker that follows
// the pointer, and the time between displayed frames. It asks the injected developer director
// for the kind of build: in release builds (or with no director by its first
// frame) it hides itself and wires nothing.
#include "game/directors/IGameStateDirector.h"
#include "game/directors/dev/DevDirectors.h"

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>
#include <utility>
#include <vector>

namespace poseway {

class DevPanel : public engine::Component {
public:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Button> retryButton;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Button> failButton;
    engine::Ref<engine::Button> cameraChangeButton;
    // Held, not wired: what adding hair would mean is not settled.
    engine::Ref<engine::Button> addHairEnemyButton;
    engine::Ref<engine::Button> addHairPlayerButton;
    engine::Ref<engine::RectTransform> cursorRect;
    engine::Ref<engine::RectTransform> cursorImageTransform;
    engine::Ref<engine::Button> cursorButton;
    engine::Ref<engine::CanvasGroup> cursorCanvasGroup;
    // The median wall-clock time between displayed frames over the last second.
    engine::Ref<engine::Text> frameTimeText;
    // Optional: where a content file that failed to reload says why.
    engine::Ref<engine::Text> contentErrorText;

    // Shows the one-line error of a failed reload; empty hides it.
    void ShowContentError(const std::string& line);

    // Injection may come before or after Awake.
    void Construct(IGameStateDirector& gameStateDirector, IDevDirector& devDirector);

    // Called by the frame's driver once a displayed frame, with its steady clock in
    // seconds: the simulation's steps say nothing of how long a frame really took.
    void AddFrameShown(double now);

    // Seconds of frames in the frame-time median.
    static constexpr double kFrameTimeSeconds = 1.0;

protected:
    void Awake() override;
    void Start() override;

private:
    // Once awake and told the kind of build: sets up or hides.
    void Decide();
    void SetUp();
    void MoveCursor(const glm::vec3& screenPosition);

    IGameStateDirector* _gameStateDirector = nullptr;
    IDevDirector* _devDirector = nullptr;
    engine::Ref<engine::RectTransform> _canvasRectTransform;
    // When each frame of the last second was shown, and how long after the one before.
    std::vector<std::pair<double, double>> _frameTimes;
    std::vector<double> _sorted;
    double _lastShown = -1;
    std::string _shownFrameTime;
    bool _awake = false;
    bool _decided = false;
    bool _setUp = false;
};

}  // namespace poseway

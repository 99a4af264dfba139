#include "game/directors/dev/DevPanel.h"

#include "engine/scene/SceneStreams.h"
#include "engine/ui/EventSystem.h"

#include <fmt/format.h>

#include <algorithm>

namespace poseway {

void DevPanel::Construct(IGameStateDirector& gameStateDirector, IDevDirector& devDirector) {
    _gameStateDirector = &gameStateDirector;
    _devDirector = &devDirector;
    // Injection may come before or after Awake; whichever comes second decides, and Start settles
    // it if no injection came.
    if (_awake) Decide();
}

void DevPanel::Awake() {
    // An empty line hides the plate until there is an error to show.
    ShowContentError("");
    _awake = true;
    if (_devDirector) Decide();
}

// Never told: no developer tools.
void DevPanel::Start() { Decide(); }

void DevPanel::Decide() {
    // Start calls this again after an earlier decision, and a second SetUp would double each
    // subscription.
    if (_decided) return;
    _decided = true;
    if (_devDirector && _devDirector->IsDevelopmentBuild())
        SetUp();
    else
        GetNode().SetActive(false);
}

void DevPanel::SetUp() {
    _setUp = true;
    engine::World& world = GetWorld();
    if (auto* c = canvas.Get()) _canvasRectTransform = engine::Ref<engine::RectTransform>(c->GetRectTransform());

    engine::Ref<DevPanel> self(this);
    if (auto* events = world.GetModule<engine::EventSystem>()) {
        auto pointer =
            engine::EveryUpdate(world)
                .Select([events](const engine::rx::Unit&) { return glm::vec3(events->GetPointerPosition(), 0); })
                .DistinctUntilChanged();
        engine::AddTo(engine::TakeUntilDestroy(pointer, GetNode()).Subscribe([self](const glm::vec3& p) {
            if (auto* panel = self.Get()) panel->MoveCursor(p);
        }),
                      GetNode());
    }

    // No handler checks the cycle: every button works in every cycle.
    auto wire = [self](engine::Ref<engine::Button>& button, void (*onClick)(DevPanel&)) {
        if (auto* b = button.Get())
            engine::AddTo(b->OnClick().Subscribe([self, onClick](const engine::rx::Unit&) {
                if (auto* panel = self.Get()) onClick(*panel);
            }),
                          *b);
    };
    wire(failButton, [](DevPanel& p) {
        if (p._gameStateDirector) p._gameStateDirector->FailStage(std::make_shared<FailMessage>());
    });
    wire(retryButton, [](DevPanel& p) {
        if (p._gameStateDirector) p._gameStateDirector->RetryStage();
    });
    wire(nextButton, [](DevPanel& p) {
        if (p._gameStateDirector) p._gameStateDirector->NextStage();
    });
    wire(cameraChangeButton, [](DevPanel& p) {
        if (p._devDirector) p._devDirector->CameraChange().OnNext(engine::rx::Unit{});
    });
}

void DevPanel::ShowContentError(const std::string& line) {
    auto* text = contentErrorText.Get();
    if (!text) return;
    text->SetText(line);
    // The text sits on a plate of its own: both go.
    engine::Node* shown = text->GetNode().GetParent() ? text->GetNode().GetParent() : &text->GetNode();
    shown->SetActive(!line.empty());
}

// The overlay is drawn in screen space, so the conversion needs no camera.
void DevPanel::MoveCursor(const glm::vec3& screenPosition) {
    auto* canvasRect = _canvasRectTransform.Get();
    auto* cursor = cursorRect.Get();
    glm::vec2 local;
    if (!canvasRect || !cursor || !canvasRect->ScreenPointToLocalPoint(glm::vec2(screenPosition), local)) return;
    cursor->GetNode().SetLocalPosition(glm::vec3(local, 0));
}

void DevPanel::AddFrameShown(double now) {
    // Wired only once set up: a release build's panel shows nothing.
    if (!_setUp || !frameTimeText) return;
    double last = _lastShown;
    _lastShown = now;
    if (last < 0 || !(now > last)) return;
    _frameTimes.emplace_back(now, now - last);
    // A vector rather than a deque: dropping the old ones keeps its capacity, so a steady frame rate allocates nothing.
    auto kept = std::find_if(_frameTimes.begin(), _frameTimes.end(),
                             [&](const auto& f) { return f.first > now - kFrameTimeSeconds; });
    _frameTimes.erase(_frameTimes.begin(), kept);
    // The median shrugs off the odd hitch that an average would smear over a second.
    _sorted.clear();
    for (auto& [at, interval] : _frameTimes) _sorted.push_back(interval);
    auto mid = _sorted.begin() + static_cast<std::ptrdiff_t>(_sorted.size() / 2);
    std::nth_element(_sorted.begin(), mid, _sorted.end());
    std::string shown = fmt::format("{0:.1f} ms", *mid * 1000.0);
    if (shown == _shownFrameTime) return;
    _shownFrameTime = shown;
    if (auto* t = frameTimeText.Get()) t->SetText(shown);
}

}  // namespace poseway

#include "app/runner/Runner.h"

#include "game/autoplay/Autoplay.h"
#include "game/autoplay/StageRecorder.h"
#include "game/effects/EffectsPreview.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

#include <cmath>

namespace app {

namespace {

poseway::Autoplay::Mode ModeOf(const std::string& s) {
    if (s == "perfect") return poseway::Autoplay::Mode::Perfect;
    if (s == "miss") return poseway::Autoplay::Mode::Miss;
    return poseway::Autoplay::Mode::Idle;
}

// Float rounding of a 1/60 s step must not turn 60 steps into 59.
constexpr double kStepSlack = 1e-9;

}  // namespace

Runner::Runner(const RunOptions& options, Platform* platform) : _options(options), _platform(platform) {
    _options.session.gpu = platform;
    _session = std::make_unique<poseway::GameSession>(_options.session);
    _recorder = std::make_unique<poseway::StageRecorder>(*_session);
    if (!_options.autoplay.empty())
        _autoplay = std::make_unique<poseway::Autoplay>(*_session, ModeOf(_options.autoplay));
    if (_options.effectsPreview) _preview = std::make_unique<poseway::EffectsPreview>(*_session);
    _recorder->SetOnStageEnded([this](const poseway::StageRecord&) {
        if (_options.levels > 0 && static_cast<int>(_recorder->GetStages().size()) >= _options.levels &&
            _stopAtFrame < 0)
            _stopAtFrame = _session->GetWorld().GetFrameCount() + kFramesAfterLastStage;
    });
}

Runner::~Runner() {
    // The drivers hook into the world: they go before it does.
    _preview.reset();
    _autoplay.reset();
    _recorder.reset();
    _session.reset();
}

void Runner::Queue(const PlatformEvent& event) { _queue.push_back(event); }

void Runner::DeliverQueued() {
    auto& world = _session->GetWorld();
    auto* events = world.GetModule<engine::EventSystem>();
    auto* screen = world.GetModule<engine::Screen>();
    while (!_queue.empty()) {
        PlatformEvent e = _queue.front();
        _queue.pop_front();
        switch (e.type) {
            case PlatformEventType::Quit:
            case PlatformEventType::Escape: _quit = true; break;
            case PlatformEventType::PointerDown: events->InjectPointerDown(e.pointerId, e.screenPosition); break;
            case PlatformEventType::PointerMove: events->InjectPointerMove(e.pointerId, e.screenPosition); break;
            case PlatformEventType::PointerUp: events->InjectPointerUp(e.pointerId, e.screenPosition); break;
            case PlatformEventType::Resized: screen->SetSize(e.drawableSize.x, e.drawableSize.y); break;
        }
    }
}

bool Runner::ShouldStop() const {
    if (_quit) return true;
    if (_options.maxTicks >= 0 && _ticks >= _options.maxTicks) return true;
    if (_preview && _preview->IsDone()) return true;
    return _stopAtFrame >= 0 && _session->GetWorld().GetFrameCount() >= _stopAtFrame;
}

bool Runner::Tick(double now) {
    if (ShouldStop()) return false;
    if (_platform) {
        for (auto& e : _platform->PollEvents()) {
            // A quit is not left waiting for a simulation step.
            if (e.type == PlatformEventType::Quit || e.type == PlatformEventType::Escape) _quit = true;
            Queue(e);
        }
        if (_quit) return false;
    }
    // The first frame runs one step; a clock that goes back (or is not a number) adds nothing.
    double elapsed = _started ? now - _lastTime : kStep;
    _started = true;
    _lastTime = now;
    if (!(elapsed > 0)) elapsed = 0;
    _accumulator += elapsed;

    int steps = 0;
    while (_accumulator + kStepSlack >= kStep && steps < kMaxStepsPerTick) {
        _accumulator -= kStep;
        ++steps;
    }
    if (_accumulator + kStepSlack >= kStep) _accumulator = 0;
    _lastSteps = steps;

    auto& world = _session->GetWorld();
    for (int i = 0; i < steps; ++i) {
        if (i == 0) DeliverQueued();
        world.Step(static_cast<float>(kStep), i == steps - 1);
    }
    if (steps == 0) world.Render();
    ++_ticks;
    if (_onFrameDrawn) _onFrameDrawn();
    if (_platform) _platform->SwapBuffers();
    return !ShouldStop();
}

}  // namespace app

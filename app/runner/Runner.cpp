/*
 * Turns each call from a main loop into one shown frame of the game. The constructor builds the
 * session first and hangs the optional drivers, recorders and watchers on its world. Tick moves
 * the platform's events into a queue, hands that queue to the world just before the first
 * simulation step due, then draws and presents; Redraw draws a held game without stepping it or
 * feeding it input. Both ask the same stop check, which weighs the quit flag, the tick count and
 * the world's frame count, and both return false once the run should end.
 */
#include "app/runner/Runner.h"

#include "game/autoplay/Autoplay.h"
#include "game/autoplay/InputRecording.h"
#include "game/autoplay/StageRecorder.h"
#include "game/effects/EffectsPreview.h"

#include "game/directors/dev/DevPanel.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentWatcher.h"
#include "engine/core/StartupTrace.h"
#include "engine/render/RenderScale.h"
#include "engine/render/RenderScaleGovernor.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

#include <iostream>

namespace app {

namespace {

// A name that ModeNamed does not know gives Idle rather than an error.
poseway::Autoplay::Mode ModeOf(const std::string& s) {
    return poseway::Autoplay::ModeNamed(s).value_or(poseway::Autoplay::Mode::Idle);
}

// Timestamps are doubles: this is far above their rounding and far below a step.
constexpr double kStepSlack = 1e-9;

}  // namespace

Runner::Runner(const RunOptions& options, Platform* platform)
    : _options(options), _platform(platform), _clock(kStep, options.maxStepsPerTick, kStepSlack) {
    // Set on the runner's own copy of the options, before the session is built from them.
    _options.session.gpu = platform;
    _session = std::make_unique<poseway::GameSession>(_options.session);
    // With AudioOutput::None no mixer is attached, so `mute` and `captureAudio` change nothing. A
    // mixer that finds no output is reported and the run goes on.
    if (_options.audio != engine::AudioOutput::None) {
        engine::AudioMixerOptions ao;
        ao.output = _options.audio;
        ao.capture = _options.captureAudio;
        auto& mixer = _session->GetWorld().AttachModule<engine::AudioMixer>(ao);
        mixer.SetMuted(_options.mute);
        if (!mixer.HasOutput()) std::cerr << "No sound: " << mixer.GetError() << "; running silent\n";
    }
    // Made whatever the options say: the `levels` stop rule and GetRecorder both depend on it.
    _recorder = std::make_unique<poseway::StageRecorder>(*_session);
    if (!_options.autoplay.empty())
        _autoplay = std::make_unique<poseway::Autoplay>(*_session, ModeOf(_options.autoplay));
    if (_options.effectsPreview) _preview = std::make_unique<poseway::EffectsPreview>(*_session);
    if (_options.replay) _replayer = std::make_unique<poseway::InputReplayer>(*_session, *_options.replay);
    if (_options.record) {
        poseway::InputRecording header;
        // The header takes its seed, size and insets from the options the session was built with,
        // so it describes the state the recording starts from.
        const auto& so = _options.session;
        header.version = poseway::BuildVersion();
        header.seed = so.seed;
        header.width = so.width;
        header.height = so.height;
        header.safeArea = {so.safeLeft, so.safeTop, so.safeRight, so.safeBottom};
        _inputRecorder = std::make_unique<poseway::InputRecorder>(*_session, std::move(header));
    }
    if (_options.liveReload) _watcher = std::make_unique<engine::ContentWatcher>(_options.session.contentDir);
    _devPanel = engine::Ref<poseway::DevPanel>(_session->GetWorld().FindComponent<poseway::DevPanel>(true));
    // Without a real renderer no governor is made, even when adapting was asked for; Tick relies
    // on this when it uses the renderer unchecked.
    if (auto* renderer = _session->GetWorld().GetModule<engine::Renderer>(); renderer && !renderer->IsNull()) {
        if (_options.adaptRenderScale) {
            auto range = engine::LoadRenderScaleRange(_session->GetLoader(), "settings/render.json");
            _scaleGovernor = std::make_unique<engine::RenderScaleGovernor>(range.floor, range.ceiling);
        }
        renderer->SetRenderScale(_scaleGovernor ? _scaleGovernor->GetScale() : _options.renderScale);
    }
    // The stop frame is set once, so a further stage ending during the wait does not push it back.
    // If the last wanted stage ends at frame 5000, the run stops at frame 5075.
    _recorder->SetOnStageEnded([this](const poseway::StageRecord&) {
        if (_scaleGovernor) _scaleGovernor->EndStage();
        if (_options.levels > 0 && static_cast<int>(_recorder->GetStages().size()) >= _options.levels &&
            _stopAtFrame < 0)
            _stopAtFrame = _session->GetWorld().GetFrameCount() + kFramesAfterLastStage;
    });
}

Runner::~Runner() {
    // The drivers hook into the world: they go before it does.
    _replayer.reset();
    _inputRecorder.reset();
    _preview.reset();
    _autoplay.reset();
    _recorder.reset();
    _session.reset();
}

void Runner::Queue(const PlatformEvent& event) { _queue.push_back(event); }

std::shared_ptr<poseway::InputRecording> Runner::GetRecording() const {
    if (!_inputRecorder) return nullptr;
    // A snapshot leaves the recorder running, so this can be called repeatedly during a run.
    auto rec = std::make_shared<poseway::InputRecording>(_inputRecorder->Snapshot());
    // Hashed when first saved rather than at start, which a development window records always.
    if (_contentHash.empty()) _contentHash = poseway::HashContent(_options.session.contentDir);
    rec->contentHash = _contentHash;
    return rec;
}

void Runner::DeliverQueued() {
    auto& world = _session->GetWorld();
    auto* events = world.GetModule<engine::EventSystem>();
    auto* screen = world.GetModule<engine::Screen>();
    while (!_queue.empty()) {
        // Copied and removed before it is handled, so the queue is already consistent if a handler
        // queues another event; that one is delivered in this same loop.
        PlatformEvent e = _queue.front();
        _queue.pop_front();
        switch (e.type) {
            case PlatformEventType::Quit:
            case PlatformEventType::Escape: _quit = true; break;
            case PlatformEventType::PointerDown: events->InjectPointerDown(e.pointerId, e.screenPosition); break;
            case PlatformEventType::PointerMove: events->InjectPointerMove(e.pointerId, e.screenPosition); break;
            case PlatformEventType::PointerUp: events->InjectPointerUp(e.pointerId, e.screenPosition); break;
            case PlatformEventType::Resized: screen->SetSize(e.drawableSize.x, e.drawableSize.y); break;
            // Tick passes the platform's keys to the key callback instead; only a key queued by
            // the caller gets here, and it does nothing.
            case PlatformEventType::Key: break;
        }
    }
}

bool Runner::SaveScreenshot(const std::string& pngPath, std::string* error) {
    auto* renderer = _session->GetWorld().GetModule<engine::Renderer>();
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    if (renderer) pixels = renderer->ReadScreen(w, h);
    if (pixels.empty()) {
        if (error) *error = "nothing is rendered";
        return false;
    }
    // The screen's alpha is whatever blending left there; a screenshot is opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return WritePng(pngPath, w, h, pixels, error);
}

// False means either no change or a failed load; GetContentError tells them apart. Only
// ContentError is caught, and anything else reaches the caller.
bool Runner::PollContent() {
    if (!_watcher || !_watcher->Changed()) return false;
    auto* panel = _session->GetWorld().FindComponent<poseway::DevPanel>(true);
    try {
        _session->GetLoader().Reload();
    } catch (const engine::ContentError& e) {
        _contentError = e.what();
        std::cerr << _contentError << "\n";
        if (panel) panel->ShowContentError(_contentError);
        return false;
    }
    if (!_contentError.empty()) std::cerr << "Content loads again\n";
    _contentError.clear();
    if (panel) panel->ShowContentError("");
    return true;
}

bool Runner::ShouldStop() const {
    if (_quit) return true;
    // A limit of 0 stops before the first frame; a limit of 1 shows one frame, after which Tick
    // returns false.
    if (_options.maxTicks >= 0 && _ticks >= _options.maxTicks) return true;
    if (_preview && _preview->IsDone()) return true;
    // Compared with the world's frames, not with ticks, because one tick may run several steps or
    // none.
    if (_replayer && _session->GetWorld().GetFrameCount() >= _replayer->GetRecording().frames) return true;
    return _stopAtFrame >= 0 && _session->GetWorld().GetFrameCount() >= _stopAtFrame;
}

bool Runner::Redraw() {
    if (ShouldStop()) return false;
    // Polling empties the platform's list, so touches and keys made during the hold are dropped
    // here, while events already in the runner's queue wait for the next Tick. The last time and
    // the tick count stay as they were.
    if (_platform)
        for (auto& e : _platform->PollEvents()) {
            if (e.type == PlatformEventType::Quit || e.type == PlatformEventType::Escape) _quit = true;
            if (e.type == PlatformEventType::Resized)
                _session->GetWorld().GetModule<engine::Screen>()->SetSize(e.drawableSize.x, e.drawableSize.y);
        }
    if (_quit) return false;
    _session->GetWorld().Render();
    if (_onFrameDrawn) _onFrameDrawn();
    if (_platform) _platform->SwapBuffers();
    return true;
}

bool Runner::Tick(double now) {
    if (ShouldStop()) return false;
    const auto tickStart = std::chrono::steady_clock::now();
    if (_platform) {
        for (auto& e : _platform->PollEvents()) {
            // A quit is not left waiting for a simulation step.
            if (e.type == PlatformEventType::Quit || e.type == PlatformEventType::Escape) _quit = true;
            if (e.type == PlatformEventType::Key) {
                if (_onKey) _onKey(e.key);
                continue;
            }
            // A replay is the only input.
            if (_replayer && e.type != PlatformEventType::Quit && e.type != PlatformEventType::Escape) continue;
            Queue(e);
        }
        if (_quit) return false;
    }
    // The first frame runs one step; a clock that goes back (or is not a number) adds nothing.
    const int steps = _clock.Advance(_started ? now - _lastTime : kStep);
    _started = true;
    _lastTime = now;
    if (auto* panel = _devPanel.Get()) panel->AddFrameShown(now);
    // Polled before the stepping loop, so content is never reloaded between two steps of one tick.
    if (_watcher && now - _lastPoll >= 1.0) {
        _lastPoll = now;
        PollContent();
    }

    auto& world = _session->GetWorld();
    for (int i = 0; i < steps; ++i) {
        // Input goes in once, before the first step. When no step is due, the queue keeps it for a
        // later tick.
        if (i == 0) DeliverQueued();
        // The flag is true for the last step only, so a tick that catches up draws once: a span of
        // 0.05 s is three steps, and only i = 2 passes true.
        world.Step(static_cast<float>(kStep), i == steps - 1);
    }
    if (_ticks == 0) engine::StartupMark("first step");
    // On a 120 Hz display a frame lasts half a step, so some ticks have no step due and must still
    // draw a frame to present.
    if (steps == 0) world.Render();
    ++_ticks;
    if (_onFrameDrawn) _onFrameDrawn();
    if (_platform) _platform->SwapBuffers();
    if (_ticks == 1) engine::StartupMark("shown");
    if (_scaleGovernor) {
        // Measured on the real clock, whatever clock the game steps by.
        using Seconds = std::chrono::duration<double>;
        auto end = std::chrono::steady_clock::now();
        // The count was raised above, so it is 1 on the first tick, which has no earlier start to
        // measure from and passes -1.
        double interval = _ticks > 1 ? Seconds(tickStart - _lastTickStart).count() : -1;
        // The interval runs from start to start and includes time spent outside Tick; the second
        // value is the time inside it, with the buffer swap.
        _scaleGovernor->AddFrame(interval, Seconds(end - tickStart).count());
        // This frame is already presented, so the new scale takes effect from the next one drawn.
        world.GetModule<engine::Renderer>()->SetRenderScale(_scaleGovernor->GetScale());
    }
    _lastTickStart = tickStart;
    return !ShouldStop();
}

}  // namespace app

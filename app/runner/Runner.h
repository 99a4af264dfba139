#pragma once
// One displayed frame as a single call, for every driver of the game: the
// desktop window, headless runs, the browser's main loop, benchmarks and the
// scenario tests. The game simulates in fixed 1/60 s steps whatever the
// display's rate, so that it plays the same at 60, 90 or 120 Hz and a resumed
// tab does not jump; it renders once per call. Not a platform: events come
// from the platform seam (or are queued by the caller) and the buffers are
// presented through it.
#include "app/platform/Platform.h"
#include "game/GameSession.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/FixedClock.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace poseway {
class Autoplay;
class DevPanel;
class EffectsPreview;
class StageRecorder;
class InputRecorder;
class InputReplayer;
struct InputRecording;
}  // namespace poseway

namespace engine {
class ContentWatcher;
class RenderScaleGovernor;
}  // namespace engine

namespace app {

struct RunOptions {
    poseway::SessionOptions session;
    // "", "perfect", "miss" or "idle": scripted play through the pointer path.
    std::string autoplay;
    bool effectsPreview = false;
    // Stop this long after the given number of stages have ended (0: never).
    int levels = 0;
    // Stop after this many calls of Tick (negative: never).
    long long maxTicks = -1;
    // Record every input delivered, for GetRecording.
    bool record = false;
    // Play this recording back (instead of any other input) and stop where it ended.
    std::shared_ptr<const poseway::InputRecording> replay;
    // Simulation steps one call of Tick may run, a quarter of a second: a slow frame (a software
    // GPU filling a phone's pixels takes 50-100 ms) keeps the game in real time, and only a longer
    // span (a stall, a debugger) drops the rest of its time rather than racing to catch up.
    int maxStepsPerTick = 15;
    // Development: look at the content's files once a second and load them again when they
    // change; the next stage (Next or Retry) is built from them. A bad edit keeps the old.
    bool liveReload = false;
    // Sound: none, the system's device (the window, the page) or the loopback
    // device (headless: the mix rendered step by step, kept when `captureAudio`).
    engine::AudioOutput audio = engine::AudioOutput::None;
    bool captureAudio = false;
    bool mute = false;
    // The screen cameras' render scale (engine::Renderer::SetRenderScale); with `adaptRenderScale`
    // the measured frames pick it between the bounds of the content's settings/render.json.
    float renderScale = 1;
    bool adaptRenderScale = false;
};

class Runner {
public:
    // One simulation step.
    static constexpr double kStep = 1.0 / 60.0;
    // Frames left for the result panel to come up after the last stage ends.
    static constexpr int kFramesAfterLastStage = 75;

    // Null `platform` runs the null renderer and takes events only from Queue.
    // Throws what GameSession throws for bad content (and a bad settings/render.json when adapting).
    Runner(const RunOptions& options, Platform* platform);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Polls and queues the platform's events, runs the simulation steps due by
    // `nowSeconds` (a steady clock; the first call runs one step), delivering
    // queued events in the first of them, renders and presents once. Returns
    // false once the run should end (quit, or a stop condition of the options).
    bool Tick(double nowSeconds);
    // A displayed frame of a held game (a phone turned sideways): the world as it
    // stands, drawn at the window's new size, with no step and no input; touches
    // made meanwhile reach nothing. Returns false once the run should end.
    bool Redraw();

    // Delivered at the start of the next simulation step.
    void Queue(const PlatformEvent& event);

    // Called after a frame is drawn and before it is presented (screenshots).
    void SetOnFrameDrawn(std::function<void()> f) { _onFrameDrawn = std::move(f); }

    poseway::GameSession& GetSession() { return *_session; }
    const poseway::StageRecorder& GetRecorder() const { return *_recorder; }
    long long GetTickCount() const { return _ticks; }
    // What was recorded so far, ended with the world as it stands; empty without `record`.
    std::shared_ptr<poseway::InputRecording> GetRecording() const;
    // Null without `replay`.
    const poseway::InputReplayer* GetReplayer() const { return _replayer.get(); }
    // Writes the frame just drawn as a PNG (call it from the frame-drawn callback); false with
    // the reason in `error`, also when the game renders nothing (headless).
    bool SaveScreenshot(const std::string& pngPath, std::string* error = nullptr);
    // Looks for changed content now rather than at the next second; true when it reloaded.
    bool PollContent();
    // The one line of the last failed reload; empty once the content loads again.
    const std::string& GetContentError() const { return _contentError; }
    // What picks the render scale; null unless it adapts.
    const engine::RenderScaleGovernor* GetRenderScaleGovernor() const { return _scaleGovernor.get(); }
    // Keys pressed (platform key codes), for developer shortcuts.
    void SetOnKey(std::function<void(int)> f) { _onKey = std::move(f); }

private:
    void DeliverQueued();
    bool ShouldStop() const;

    RunOptions _options;
    Platform* _platform;
    std::unique_ptr<poseway::GameSession> _session;
    std::unique_ptr<poseway::StageRecorder> _recorder;
    std::unique_ptr<poseway::Autoplay> _autoplay;
    std::unique_ptr<poseway::EffectsPreview> _preview;
    std::unique_ptr<poseway::InputRecorder> _inputRecorder;
    std::unique_ptr<poseway::InputReplayer> _replayer;
    engine::Ref<poseway::DevPanel> _devPanel;
    std::function<void(int)> _onKey;
    std::unique_ptr<engine::ContentWatcher> _watcher;
    std::unique_ptr<engine::RenderScaleGovernor> _scaleGovernor;
    std::chrono::steady_clock::time_point _lastTickStart;
    double _lastPoll = 0;
    std::string _contentError;
    mutable std::string _contentHash;
    std::deque<PlatformEvent> _queue;
    std::function<void()> _onFrameDrawn;
    double _lastTime = 0;
    bool _started = false;
    engine::FixedClock _clock;
    long long _ticks = 0;
    long long _stopAtFrame = -1;
    bool _quit = false;
};

}  // namespace app

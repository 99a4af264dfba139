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

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace poseway {
class Autoplay;
class EffectsPreview;
class StageRecorder;
}  // namespace poseway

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
};

class Runner {
public:
    // One simulation step, and the most a displayed frame may run: longer
    // frames drop the rest of their time rather than racing to catch up.
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr int kMaxStepsPerTick = 4;
    // Frames left for the result panel to come up after the last stage ends.
    static constexpr int kFramesAfterLastStage = 75;

    // Null `platform` runs the null renderer and takes events only from Queue.
    // Throws what GameSession throws for bad content.
    Runner(const RunOptions& options, Platform* platform);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Polls and queues the platform's events, runs the simulation steps due by
    // `nowSeconds` (a steady clock; the first call runs one step), delivering
    // queued events in the first of them, renders and presents once. Returns
    // false once the run should end (quit, or a stop condition of the options).
    bool Tick(double nowSeconds);

    // Delivered at the start of the next simulation step.
    void Queue(const PlatformEvent& event);

    // Called after a frame is drawn and before it is presented (screenshots).
    void SetOnFrameDrawn(std::function<void()> f) { _onFrameDrawn = std::move(f); }

    poseway::GameSession& GetSession() { return *_session; }
    const poseway::StageRecorder& GetRecorder() const { return *_recorder; }
    long long GetTickCount() const { return _ticks; }
    // Simulation steps run by the last Tick.
    int GetLastSteps() const { return _lastSteps; }
    bool IsQuitRequested() const { return _quit; }

private:
    void DeliverQueued();
    bool ShouldStop() const;

    RunOptions _options;
    Platform* _platform;
    std::unique_ptr<poseway::GameSession> _session;
    std::unique_ptr<poseway::StageRecorder> _recorder;
    std::unique_ptr<poseway::Autoplay> _autoplay;
    std::unique_ptr<poseway::EffectsPreview> _preview;
    std::deque<PlatformEvent> _queue;
    std::function<void()> _onFrameDrawn;
    double _lastTime = 0;
    bool _started = false;
    double _accumulator = 0;
    long long _ticks = 0;
    int _lastSteps = 0;
    long long _stopAtFrame = -1;
    bool _quit = false;
};

}  // namespace app

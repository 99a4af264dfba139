#include "engine/tasks/TaskScheduler.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
TaskReport::Handler& CurrentHandler() {
    static TaskReport::Handler handler;
    return handler;
}
}  // namespace

void TaskReport::Unobserved(std::exception_ptr e) {
    if (auto& h = CurrentHandler()) {
        h(e);
        return;
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Log::Warning("Unobserved task exception: {}", ex.what());
    } catch (...) {
        Log::Warning("Unobserved task exception");
    }
}

TaskReport::Handler TaskReport::SetUnobservedHandler(Handler h) {
    auto old = std::move(CurrentHandler());
    CurrentHandler() = std::move(h);
    return old;
}

void TaskScheduler::Add(std::coroutine_handle<> h, Awaiter& a) {
    Entry e{h,
            a.phase,
            _time.GetFrameCount() + a.frames,
            (a.unscaled ? _time.GetUnscaledTime() : _time.GetTime()) + a.seconds,
            a.unscaled,
            a.token,
            &a.canceled};
    _entries.push_back(std::move(e));
}

// Game time sums float frame deltas: 50 frames of 0.02 s fall short of 1 s by a
// few nanoseconds, which must not cost a frame.
constexpr double kTimeEpsilon = 1e-5;

void TaskScheduler::RunPhase(FramePhase phase) {
    const int64_t frame = _time.GetFrameCount();
    // The buffer of the last run, taken so that a run from inside a resumed task gets its own.
    std::vector<Entry> due = std::move(_due);
    due.clear();
    for (size_t i = 0; i < _entries.size();) {
        auto& e = _entries[i];
        bool canceled = e.token.IsCancellationRequested();
        bool ready = e.phase == phase && frame >= e.dueFrame &&
                     (e.unscaled ? _time.GetUnscaledTime() : _time.GetTime()) + kTimeEpsilon >= e.dueTime;
        if (e.phase == phase && (canceled || ready)) {
            *e.canceled = canceled;
            due.push_back(std::move(e));
            _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (auto& e : due) {
        // A task resumed just before may have cancelled this one.
        *e.canceled = e.token.IsCancellationRequested();
        e.handle.resume();
    }
    due.clear();
    _due = std::move(due);
}

void TaskScheduler::CancelAll() {
    // Set first, so a task that catches the cancellation and waits again is cancelled at once
    // instead of queued.
    _shutdown = true;
    while (!_entries.empty()) {
        auto entries = std::move(_entries);
        _entries.clear();
        for (auto& e : entries) {
            *e.canceled = true;
            e.handle.resume();
        }
    }
}

}  // namespace engine

#pragma once
// Resumes waiting frame tasks in the phase of the frame they asked for:
// the next frame, a number of frames, or seconds of (scaled) game time.
// A wait whose token is cancelled resumes in its phase with OperationCanceled.
#include "engine/core/Time.h"
#include "engine/tasks/Task.h"

#include <vector>

namespace engine {

enum class FramePhase { FixedStep, Update, LateUpdate };

class TaskScheduler {
    struct Entry {
        std::coroutine_handle<> handle;
        FramePhase phase;
        int64_t dueFrame;
        double dueTime;
        bool unscaled;
        CancellationToken token;
        bool* canceled;  // the awaiter's, which lives in the suspended coroutine's frame until it resumes
    };

public:
    explicit TaskScheduler(const Time& time) : _time(time) {}
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler() { CancelAll(); }

    struct Awaiter {
        TaskScheduler* scheduler;
        FramePhase phase;
        int frames;
        double seconds;
        bool unscaled;
        CancellationToken token;
        bool canceled = false;

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> h) {
            if (token.IsCancellationRequested() || scheduler->_shutdown) {
                canceled = true;
                return false;
            }
            scheduler->Add(h, *this);
            return true;
        }
        void await_resume() const {
            if (canceled) throw OperationCanceled();
        }
    };

    // Resumes in `phase` of the next frame.
    Awaiter NextFrame(FramePhase phase = FramePhase::Update, CancellationToken token = {}) {
        return Awaiter{this, phase, 1, 0, false, std::move(token)};
    }
    Awaiter DelayFrames(int frames, FramePhase phase = FramePhase::Update, CancellationToken token = {}) {
        return Awaiter{this, phase, frames < 1 ? 1 : frames, 0, false, std::move(token)};
    }
    // Resumes once `seconds` of game time (scaled unless asked otherwise) have passed, never in the same frame.
    Awaiter Delay(double seconds, CancellationToken token = {}, bool ignoreTimeScale = false,
                  FramePhase phase = FramePhase::Update) {
        return Awaiter{this, phase, 1, seconds, ignoreTimeScale, std::move(token)};
    }

    // The frame loop calls this in each phase.
    void RunPhase(FramePhase phase);
    // Resumes every wait with cancellation, so that suspended tasks unwind.
    void CancelAll();
    size_t PendingCount() const { return _entries.size(); }

private:
    void Add(std::coroutine_handle<> h, Awaiter& a);
    const Time& _time;
    std::vector<Entry> _entries;
    std::vector<Entry> _due;  // RunPhase's, kept for its room
    bool _shutdown = false;
};

}  // namespace engine

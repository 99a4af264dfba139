/*
 * Sends each line first to the live captures and then, unless they hold it back or output is
 * quiet, to one spdlog logger on standard output. Captures enlist themselves in the shared state
 * when built and leave it when destroyed. Nothing here takes a lock, so logging and capturing
 * belong on one thread.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {
namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> out;
    std::vector<LogCapture*> captures;
    bool quiet = false;

    LogState() {
        auto sink = std::make_shared<spdlog::sinks::stdout_sink_st>();
        out = std::make_shared<spdlog::logger>("poseway", sink);
        out->set_pattern("%v");
        out->set_level(spdlog::level::info);
        out->flush_on(spdlog::level::info);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // With no capture the line goes out. With some, one forwarding capture is enough, even beside
    // others that do not forward.
    bool forward = s.captures.empty();
    for (LogCapture* c : s.captures) {
        c->_lines.push_back({level, std::string(text)});
        forward = forward || c->_forward;
    }
    if (!forward || s.quiet) return;
    s.out->log(level == LogLevel::Warning ? spdlog::level::warn : spdlog::level::info, text);
}

void Log::SetQuiet(bool quiet) { State().quiet = quiet; }

LogCapture::LogCapture(bool forwardToOutput) : _forward(forwardToOutput) { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& c = State().captures;
    // Removed by address, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (auto& l : _lines) out.push_back(l.text);
    return out;
}

int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](auto& l) { return l.text == text; }));
}

}  // namespace engine

/*
 * Prints timing marks to standard error, keeping the first and latest times in function statics.
 */
#include "engine/core/StartupTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace engine {

void StartupMark(const char* what) {
    // Read once, at the first mark; later changes to the environment have no effect.
    static const bool on = std::getenv("POSEWAY_STARTUP_TRACE") != nullptr;
    if (!on) return;
    using Clock = std::chrono::steady_clock;
    // The first mark starts the clock, so it shows about 0 ms.
    static const Clock::time_point first = Clock::now();
    static Clock::time_point last = first;
    auto now = Clock::now();
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::fprintf(stderr, "startup %7.2f ms (+%6.2f) %s\n", ms(now - first), ms(now - last), what);
    last = now;
}

}  // namespace engine

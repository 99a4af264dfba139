#pragma once
// Where start-up time goes: with POSEWAY_STARTUP_TRACE set, each mark prints
// the milliseconds since the first mark and since the one before to standard
// error. Otherwise a mark costs one test of a flag.
namespace engine {

void StartupMark(const char* what);

}  // namespace engine

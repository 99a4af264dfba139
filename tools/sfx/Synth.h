#pragma once
// The sound synthesiser of the build: a sound is a few layers, each an
// oscillator (or noise, or crackle) with a pitch sweep, an envelope and an
// optional low-pass, mixed and scaled to a peak. Everything is seeded, so
// that the same parameters write the same samples on every machine.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

// The samples of one sound described by `params` (see sfx.json), or an empty
// vector with the reason in `error`.
std::vector<int16_t> Synthesise(const nlohmann::json& params, int sampleRate, std::string& error);

}  // namespace sfx

/*
 * Turns the JSON description of a sound into 16-bit samples. Synthesise checks the sound's own
 * values, then has Read fill and check one Layer at a time, and adds each layer's filtered,
 * enveloped signal into a shared buffer of doubles. Only when all layers are in is the buffer
 * scaled to the wanted peak, so a layer's gain counts relative to the others.
 */
#include "Synth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace sfx {

namespace {

// A small, fixed generator: std's distributions differ between libraries.
struct Noise {
    uint32_t state;
    // Xorshift never leaves state 0; the + 1 keeps seed 0 away from it.
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    // [-1, 1)
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Times are in seconds and from and to in hertz. A lowpass of 0 means no filter.
struct Layer {
    std::string wave = "sine";
    double from = 440, to = 440;
    double start = 0, length = 0.1;
    double attack = 0.005, decay = 0.05;
    double gain = 1;
    double lowpass = 0;
    double density = 0;  // crackle: grains a second
    uint32_t seed = 1;
};

// Only the fraction of phase counts, in whole cycles. Any name not tested here comes out as a saw,
// so Read must have checked it first.
double Oscillator(const std::string& wave, double phase) {
    double p = phase - std::floor(phase);
    if (wave == "sine") return std::sin(2 * M_PI * p);
    if (wave == "triangle") return 4 * std::abs(p - 0.5) - 1;
    if (wave == "square") return p < 0.5 ? 0.6 : -0.6;
    return 2 * p - 1;  // saw
}

// Returns false with error set for an unknown field, an unknown wave or a value out of range. A
// value of the wrong JSON type throws instead.
bool Read(const nlohmann::json& j, Layer& l, std::string& error) {
    static const char* kWaves[] = {"sine", "triangle", "square", "saw", "noise", "crackle"};
    for (auto& [key, v] : j.items()) {
        if (key == "wave") {
            l.wave = v.get<std::string>();
            if (std::find(std::begin(kWaves), std::end(kWaves), l.wave) == std::end(kWaves)) {
                error = "unknown wave \"" + l.wave + "\"";
                return false;
            }
        } else if (key == "hz") {
            // Keys arrive in alphabetical order, so "hz" overrides "from" and a "to" still
            // overrides "hz": hz 300 with to 600 sweeps from 300 to 600.
            l.from = l.to = v.get<double>();
        } else if (key == "from") {
            l.from = v.get<double>();
        } else if (key == "to") {
            l.to = v.get<double>();
        } else if (key == "start") {
            l.start = v.get<double>();
        } else if (key == "length") {
            l.length = v.get<double>();
        } else if (key == "attack") {
            l.attack = v.get<double>();
        } else if (key == "decay") {
            l.decay = v.get<double>();
        } else if (key == "gain") {
            l.gain = v.get<double>();
        } else if (key == "lowpass") {
            l.lowpass = v.get<double>();
        } else if (key == "density") {
            l.density = v.get<double>();
        } else if (key == "seed") {
            l.seed = v.get<uint32_t>();
        } else {
            error = "unknown layer field \"" + key + "\"";
            return false;
        }
    }
    // Length, decay and from are divided by later, and the sweep needs a positive ratio. Attack
    // may be 0, as its division is then never reached.
    if (!(l.length > 0 && l.attack >= 0 && l.decay > 0 && l.from > 0 && l.to > 0 && l.start >= 0)) {
        error = "a layer needs length, decay and frequencies above 0";
        return false;
    }
    return true;
}

}  // namespace

std::vector<int16_t> Synthesise(const nlohmann::json& params, int rate, std::string& error) {
    const double seconds = params.value("seconds", 0.0);
    const double peak = params.value("peak", 0.5);
    if (!(seconds > 0 && seconds < 5) || !(peak > 0 && peak < 1) || !params.contains("layers")) {
        error = "a sound needs seconds (0-5), peak (0-1) and layers";
        return {};
    }
    std::vector<double> mix(static_cast<size_t>(seconds * rate), 0.0);
    for (auto& lj : params["layers"]) {
        Layer l;
        if (!Read(lj, l, error)) return {};
        // Each layer has its own generator, so adding a layer leaves the noise of the others as it
        // was.
        Noise noise(l.seed);
        const size_t first = static_cast<size_t>(l.start * rate);
        const size_t count = static_cast<size_t>(l.length * rate);
        double phase = 0, filtered = 0, grain = 0;
        // One pole: y += a (x - y), with a from the cut-off.
        const double a = l.lowpass > 0 ? 1 - std::exp(-2 * M_PI * l.lowpass / rate) : 1;
        // The last few milliseconds fade out, so that no layer ends on a click.
        const double fade = std::min(0.004, l.length / 4);
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // The sweep is even in pitch, not in hertz: from 440 to 880 it passes 622 halfway.
            const double hz = l.from * std::pow(l.to / l.from, t / l.length);
            // Summing the steps keeps the wave continuous while hz changes.
            phase += hz / rate;
            double x;
            if (l.wave == "noise") {
                x = noise.Next();
            } else if (l.wave == "crackle") {
                // Grains of noise a few milliseconds long, at random moments.
                if ((noise.Next() + 1) * 0.5 < l.density / rate) grain = 1;
                // A grain halves in about 46 samples, some 2 ms at a rate of 22050. With density 0
                // none ever starts and the layer stays silent.
                x = noise.Next() * grain;
                grain *= 0.985;
            } else {
                x = Oscillator(l.wave, phase);
            }
            filtered += a * (x - filtered);
            // Rises in a straight line to 1, then falls to 0.37 after each further decay.
            double env = t < l.attack ? t / l.attack : std::exp(-(t - l.attack) / l.decay);
            if (l.length - t < fade) env *= (l.length - t) / fade;
            mix[first + i] += l.gain * env * filtered;
        }
    }
    double top = 0;
    for (double v : mix) top = std::max(top, std::abs(v));
    // Also catches a buffer with no samples, and keeps the division below from being by 0.
    if (top <= 0) {
        error = "the layers are silent";
        return {};
    }
    std::vector<int16_t> out(mix.size());
    // The loudest sample lands on peak: 0.5 gives 16384. A peak below 1 keeps the result within 16
    // bits.
    for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<int16_t>(std::lround(mix[i] / top * peak * 32767));
    return out;
}

}  // namespace sfx

// sfx: writes the game's sounds from their parameters (sfx.json beside this
// file) as 16-bit mono WAV files, at build time, as the mannequin is made.
//   sfx --params tools/sfx/sfx.json --out build/content/sounds
#include "Synth.h"

#include "engine/audio/Wav.h"
#include "engine/core/OutputFile.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

// Returns 2 when the parameters cannot be read or a sound cannot be made, and 1 when a file cannot
// be written. It stops at the first failure, and files written before that stay.
int main(int argc, char** argv) {
    CLI::App app("Writes the game's sounds from their parameters");
    std::string params, out;
    app.add_option("--params", params, "the parameters (JSON)")->required();
    app.add_option("--out", out, "the folder to write the WAV files into")->required();
    CLI11_PARSE(app, argc, argv);
    nlohmann::json j;
    try {
        // A file that cannot be opened reads as empty input, which the parser rejects, so it is
        // reported here too.
        j = nlohmann::json::parse(std::ifstream(params));
    } catch (const std::exception& e) {
        std::cerr << params << ": " << e.what() << "\n";
        return 2;
    }
    const int rate = j.value("rate", 22050);
    std::filesystem::create_directories(out);
    for (auto& [name, sound] : j["sounds"].items()) {
        std::string error;
        std::vector<int16_t> samples;
        // Synthesise throws on values of the wrong JSON type. Samples then stays empty, so both
        // kinds of failure meet in the check below.
        try {
            samples = sfx::Synthesise(sound, rate, error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (samples.empty()) {
            std::cerr << params << ": /sounds/" << name << ": " << error << "\n";
            return 2;
        }
        const std::string path = out + "/" + name + ".wav";
        // The 1 is the channel count, mono.
        if (!engine::WriteOutputFile(path, engine::EncodeWav(samples, 1, rate), &error)) {
            std::cerr << "cannot write " << path << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}

// The sounds as the build wrote them into the content directory, read back
// through the engine's sound loader: every one loads, none clips, and none
// is louder than the fanfare, so that a hundred plays do not tire.
#include "engine/audio/Sound.h"
#include "engine/audio/SoundCue.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace engine;

namespace {

struct Level {
    double peak = 0, rms = 0;
};

Level LevelOf(const Sound& s) {
    Level l;
    double sum = 0;
    for (int16_t v : s.GetSamples()) {
        l.peak = std::max(l.peak, std::abs(v) / 32768.0);
        sum += (v / 32768.0) * (v / 32768.0);
    }
    l.rms = std::sqrt(sum / static_cast<double>(s.GetSamples().size()));
    return l;
}

TEST(BuiltSounds, EachLoadsUnclippedAndNoneIsLouderThanTheFanfare) {
    ContentRegistry registry;
    RegisterAudioContent(registry);
    ContentLoader loader(registry, POSEWAY_TEST_CONTENT_DIR);
    auto params = nlohmann::json::parse(std::ifstream(std::string(POSEWAY_SOURCE_DIR) + "/tools/sfx/sfx.json"));
    ASSERT_TRUE(params["sounds"].contains("finish"));
    const Level fanfare = LevelOf(*loader.LoadAsset<Sound>("sounds/finish.wav"));
    for (auto& [name, p] : params["sounds"].items()) {
        SCOPED_TRACE(name);
        auto sound = loader.LoadAsset<Sound>("sounds/" + name + ".wav");
        Level l = LevelOf(*sound);
        EXPECT_LT(l.peak, 0.95);
        EXPECT_GT(l.peak, 0.05) << "too quiet to hear over the others";
        EXPECT_LE(l.rms, fanfare.rms);
        // Short: the longest is the fanfare's second.
        EXPECT_LE(sound->GetSeconds(), 1.2);
    }
}

}  // namespace

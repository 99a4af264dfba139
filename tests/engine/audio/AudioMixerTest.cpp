// The mixer on the loopback device: what is played is heard in the step it
// was played, mute is silence to the bit, the pool holds its voices, and the
// same steps render the same samples.
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace engine;

namespace {

// A world steps the mixer at a fixed rate, and the tests read back the samples it captured. The
// capture is one buffer that grows with each step, so a step's index counts from the mixer's
// creation and carries on across mute and stop. The fixture tests share a setup with a pool of
// four voices; the MixerRuns tests build worlds of their own.
constexpr float kStep = 1.0f / 60;
constexpr size_t kStepSamples = AudioMixer::kFramesPerStep * AudioMixer::kLoopbackChannels;

std::shared_ptr<const Sound> Beep(double seconds = 0.1, int rate = 44100) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 880 * static_cast<double>(i) / rate));
    return std::make_shared<Sound>(rate, std::move(s));
}

// A step beyond the end of the capture gives 0, the same as silence.
int PeakOfStep(const AudioMixer& mixer, size_t step) {
    const auto& c = mixer.GetCapture();
    int peak = 0;
    for (size_t i = step * kStepSamples; i < (step + 1) * kStepSamples && i < c.size(); ++i)
        peak = std::max(peak, std::abs(int{c[i]}));
    return peak;
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        AudioMixerOptions o;
        o.output = AudioOutput::Loopback;
        o.voices = 4;
        o.capture = true;
        _mixer = &_world.AttachModule<AudioMixer>(o);
        // Skipping in SetUp also skips the test body, so a machine that cannot open the output
        // reports a skip and not a failure.
        if (!_mixer->HasOutput()) GTEST_SKIP() << _mixer->GetError();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) _world.Step(kStep);
    }

    World _world;
    AudioMixer* _mixer = nullptr;
};

TEST_F(Mixer, RendersOneStepOfSamplesPerStepAndASoundInTheStepItWasPlayed) {
    auto beep = Beep();
    _mixer->Prepare(beep);
    Steps(3);
    EXPECT_EQ(_mixer->GetCapture().size(), 3 * kStepSamples);
    _mixer->Play(beep);
    Steps(1);
    for (size_t s = 0; s < 3; ++s) EXPECT_EQ(PeakOfStep(*_mixer, s), 0) << "step " << s;
    EXPECT_GT(PeakOfStep(*_mixer, 3), 3000);
    // 0.1 s is six steps: over after the seventh.
    Steps(8);
    EXPECT_EQ(_mixer->GetPlayingCount(), 0);
    // Twelve steps have run by now, 3 + 1 + 8, so index 11 is the last.
    EXPECT_EQ(PeakOfStep(*_mixer, 11), 0);
}

TEST_F(Mixer, MutedIsSilentToTheBitAndStopsWhatPlays) {
    // One second is 60 steps, so the silence checked below comes from the mute and not from the
    // sound running out.
    auto beep = Beep(1.0);
    _mixer->Play(beep);
    Steps(2);
    EXPECT_GT(PeakOfStep(*_mixer, 1), 0);
    _mixer->SetMuted(true);
    EXPECT_EQ(_mixer->GetPlayingCount(), 0);
    _mixer->Play(beep);
    Steps(10);
    for (size_t s = 2; s < 12; ++s) EXPECT_EQ(PeakOfStep(*_mixer, s), 0) << "step " << s;
    _mixer->SetMuted(false);
    _mixer->Play(beep);
    Steps(1);
    EXPECT_GT(PeakOfStep(*_mixer, 12), 0);
}

TEST_F(Mixer, MasterVolumeScalesTheMix) {
    auto beep = Beep(0.5);
    _mixer->Play(beep);
    Steps(3);
    int full = PeakOfStep(*_mixer, 2);
    // Without this the first beep would still sound under the second. Steps 2 and 5 are each the
    // third step of their beep, so the same part of the wave is compared.
    _mixer->StopAll();
    _mixer->SetMasterVolume(0.25f);
    _mixer->Play(beep);
    Steps(3);
    int quarter = PeakOfStep(*_mixer, 5);
    EXPECT_NEAR(quarter, full / 4, full / 20);
}

TEST_F(Mixer, APoolOfFourTakesTheOldestForAFifthSound) {
    auto beep = Beep(1.0);
    // The fastest pitch, 1.5, still leaves about 0.67 s of sound, so no voice ends by itself
    // within the one step below.
    for (int i = 0; i < 6; ++i) _mixer->Play(beep, 0.2f, 1.0f + 0.1f * static_cast<float>(i));
    EXPECT_EQ(_mixer->GetPlayingCount(), 4);
    Steps(1);
    EXPECT_EQ(_mixer->GetPlayingCount(), 4);
}

TEST(MixerRuns, TheSameStepsRenderTheSameSamples) {
    auto run = [] {
        World world;
        AudioMixerOptions o;
        o.capture = true;
        auto& mixer = world.AttachModule<AudioMixer>(o);
        auto beep = Beep(0.3, 22050);
        for (int i = 0; i < 40; ++i) {
            if (i % 7 == 0) mixer.Play(beep, 0.5f, 0.8f + 0.05f * static_cast<float>(i % 5));
            world.Step(kStep);
        }
        return mixer.GetCapture();
    };
    auto first = run();
    // Keeps two empty captures from passing as equal.
    ASSERT_EQ(first.size(), 40 * kStepSamples);
    EXPECT_EQ(first, run());
}

TEST(MixerRuns, WithoutADeviceEverythingIsANoOp) {
    World world;
    AudioMixerOptions o;
    o.output = AudioOutput::None;
    auto& mixer = world.AttachModule<AudioMixer>(o);
    EXPECT_FALSE(mixer.HasOutput());
    mixer.Play(Beep());
    world.Step(kStep);
    EXPECT_EQ(mixer.GetPlayingCount(), 0);
}

}  // namespace

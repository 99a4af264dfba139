// The game's mix as the loopback device renders it, heard through its
// onsets: every pass of a perfect stage starts a sound within a step, a miss
// has its thud at the stop, a fail its crash and its followers' falls, a
// muted run is silence to the bit, and the same seed writes the same WAV.
#include "tests/scenario/SceneFixture.h"

#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/player/PlayerCollision.h"
#include "game/audio/GameSounds.h"
#include "game/autoplay/StageRecorder.h"
#include "game/levels/TriggerEvents.h"
#include "game/levels/bodypanels/IPoseJudge.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/Haptics.h"
#include "engine/audio/Wav.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace {

using engine::AudioMixer;
// The capture is interleaved 16-bit samples, so one step takes frames times channels of them.
// Dividing a capture's size by this gives the number of whole steps rendered.
constexpr size_t kStepSamples = AudioMixer::kFramesPerStep * AudioMixer::kLoopbackChannels;

// One step's worth of the mix, as a listener's ear would sort it.
struct Block {
    // A sum over the step and not a mean, with samples scaled to -1 to 1. The floor in Onsets is
    // in this unit, so it fits only this step length.
    double energy = 0;
    // Sign changes per sample: a thud's few, a chime's many.
    double crossings = 0;
};

// Only the first channel of each stereo pair is measured. Samples after the last whole step are
// dropped by the integer division, and an empty mix gives no blocks.
std::vector<Block> Blocks(const std::vector<int16_t>& mix) {
    std::vector<Block> out(mix.size() / kStepSamples);
    for (size_t b = 0; b < out.size(); ++b) {
        int changes = 0;
        for (size_t f = 0; f < AudioMixer::kFramesPerStep; ++f) {
            const double v = mix[b * kStepSamples + 2 * f] / 32768.0;
            out[b].energy += v * v;
            // The neighbour two samples back is the same channel's previous frame. Zero counts as
            // positive, so -5, 0, 3 has one change and digital silence has none. The step's first
            // frame is not compared with the step before.
            if (f > 0 && (mix[b * kStepSamples + 2 * f] < 0) != (mix[b * kStepSamples + 2 * f - 2] < 0)) ++changes;
        }
        // A pure tone changes sign twice a period, so this is twice its frequency over the sample
        // rate: at 48000 Hz, 0.035 stands for 840 Hz and 0.02 for 480 Hz.
        out[b].crossings = changes / static_cast<double>(AudioMixer::kFramesPerStep);
    }
    return out;
}

// The steps where a sound starts: far louder than the step before.
std::vector<size_t> Onsets(const std::vector<Block>& blocks) {
    std::vector<size_t> out;
    // Step 0 has no step before it and can't be an onset. The floor of 1e-3 keeps faint noise out
    // after silence, where three times zero would let anything through. Energies of 0.01, 0.02,
    // 0.07 give one onset, at the 0.07.
    for (size_t b = 1; b < blocks.size(); ++b)
        if (blocks[b].energy > 1e-3 && blocks[b].energy > 3 * blocks[b - 1].energy) out.push_back(b);
    return out;
}

// Step 7 accepts onsets at 6, 7 and 8. The 1 is added to o, not taken from step, because step is
// unsigned and 0 - 1 would wrap to a huge number.
bool HasOnsetNear(const std::vector<size_t>& onsets, size_t step) {
    for (size_t o : onsets)
        if (o + 1 >= step && o <= step + 1) return true;
    return false;
}

// A headless run of one stage with its mix kept, and the steps at which the
// player's volume entered a wall and at which the run ended.
struct HeardStage {
    std::vector<int16_t> mix;
    std::vector<size_t> wallSteps;
    std::vector<size_t> stopSteps;
    // Stays empty if no stage ended, which the tests' check for finish then catches.
    std::string outcome;
};

// Feeds the runner a made-up clock, i times kStep, so the run's time doesn't depend on how fast
// the machine is. The subscriptions note the capture's length in steps when an event comes, which
// ties game events to places in the mix.
HeardStage PlayStage(const std::string& autoplay, uint64_t seed = 1) {
    app::RunOptions o;
    o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    o.session.seed = seed;
    o.autoplay = autoplay;
    o.levels = 1;
    o.audio = engine::AudioOutput::Loopback;
    o.captureAudio = true;
    app::Runner runner(o, nullptr);
    auto& world = runner.GetSession().GetWorld();
    auto* mixer = world.GetModule<AudioMixer>();
    EXPECT_TRUE(mixer && mixer->HasOutput());
    HeardStage heard;
    // Googletest's ASSERT macros can't be used in a function that returns a value, so the EXPECT
    // above reports and this return keeps a null mixer from being used.
    if (!mixer || !mixer->HasOutput()) return heard;
    // The step being run is the next block of the mix.
    auto step = [mixer] { return mixer->GetCapture().size() / kStepSamples; };
    engine::rx::SubscriptionBag bag;
    engine::rx::Subscription entries;
    world.FindComponent<poseway::PlayerPool>(true)
        ->PlayerTransform()
        .Subscribe([&](const engine::Ref<engine::Node>& node) {
            auto* player = node ? node->GetComponent<poseway::PlayerFacade>() : nullptr;
            if (!player) return;
            entries = poseway::OnTriggerEnterAsObservable(*player->Collision().collisionDetection)
                          .Subscribe([&](engine::Node* const& other) {
                              if (other && poseway::FindTag<poseway::IPoseJudge>(*other))
                                  heard.wallSteps.push_back(step());
                          });
        })
        .AddTo(bag);
    runner.GetSession()
        .Resolve<poseway::IGameStateDirector>()
        .OnChangeCycle()
        .Subscribe([&](const poseway::CycleMessagePtr& m) {
            if (m->Type() == poseway::CycleMessageType::Finish || m->Type() == poseway::CycleMessageType::Fail)
                heard.stopSteps.push_back(step());
        })
        .AddTo(bag);
    // Tick returning false ends the loop. The count is a backstop against a run that never ends;
    // as Tick is tested first, at most 6001 ticks are made.
    for (long long i = 0; runner.Tick(static_cast<double>(i) * app::Runner::kStep) && i < 6000; ++i) {
    }
    entries.Dispose();
    if (!runner.GetRecorder().GetStages().empty()) heard.outcome = runner.GetRecorder().GetStages()[0].outcome;
    heard.mix = mixer->GetCapture();
    return heard;
}

TEST(Sound, APerfectStageStartsASoundWithinAStepOfEachOfItsTenPasses) {
    auto heard = PlayStage("perfect");
    ASSERT_EQ(heard.outcome, "finish");
    ASSERT_EQ(heard.wallSteps.size(), 10u) << "a perfect stage passes ten walls";
    auto blocks = Blocks(heard.mix);
    auto onsets = Onsets(blocks);
    double previous = 0;
    for (size_t s : heard.wallSteps) {
        SCOPED_TRACE("the pass in step " + std::to_string(s));
        EXPECT_TRUE(HasOnsetNear(onsets, s));
        // Bright, where a thud or a pop is low; and higher with each pass of the streak.
        const double pitch = std::max(blocks[s].crossings, blocks[s + 1].crossings);
        // The larger of two steps is taken because a sound that begins late in step s is mostly
        // heard in the next one.
        EXPECT_GT(pitch, 0.035);
        // Equal is allowed, as crossings are whole changes over a fixed frame count and can tie.
        EXPECT_GE(pitch, previous);
        previous = pitch;
    }
    const size_t first = heard.wallSteps.front(), last = heard.wallSteps.back();
    // Half an octave is a factor of about 1.41, so 1.5 asks for a little more than that between
    // the first pass and the tenth.
    EXPECT_GT(blocks[last].crossings, 1.5 * blocks[first].crossings) << "nine steps up are more than half an octave";
}

TEST(Sound, AMissStageHasTheThudAtItsStop) {
    auto heard = PlayStage("miss");
    ASSERT_EQ(heard.outcome, "finish");
    ASSERT_EQ(heard.stopSteps.size(), 1u);
    const size_t stop = heard.stopSteps[0];
    auto blocks = Blocks(heard.mix);
    EXPECT_TRUE(HasOnsetNear(Onsets(blocks), stop));
    // Low: few sign changes, against a pass's bright ones.
    EXPECT_LT(std::max(blocks[stop].crossings, blocks[stop + 1].crossings), 0.02);
    // Nothing between the run's start and the stop: the miss passes no wall before it.
    auto onsets = Onsets(blocks);
    // Onsets up to step 10 belong to the run's beginning. The step just before the stop is left
    // out as well, since HasOnsetNear already counts it as the stop's: with a stop at 200, steps
    // 11 to 198 must have none.
    EXPECT_FALSE(std::any_of(onsets.begin(), onsets.end(), [&](size_t o) { return o > 10 && o + 1 < stop; }));
}

TEST(Sound, AFailIsHeardAsACrashWithEachFollowerKnockedDownAndVibratesOnce) {
    app::RunOptions o;
    o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    o.audio = engine::AudioOutput::Loopback;
    o.captureAudio = true;
    app::Runner runner(o, nullptr);
    auto& session = runner.GetSession();
    auto* mixer = session.GetWorld().GetModule<AudioMixer>();
    ASSERT_TRUE(mixer && mixer->HasOutput());
    std::vector<int> vibrations;
    session.GetWorld().AttachModule<engine::Haptics>([&](int ms) { vibrations.push_back(ms); });
    // Built here and not asked for in the run options, so that it can be dropped mid-run.
    auto autoplay = std::make_unique<poseway::Autoplay>(session, poseway::Autoplay::Mode::Perfect);
    auto* followers = session.GetWorld().FindComponent<poseway::DoppelPool>(true);
    long long tick = 0;
    auto frame = [&] { runner.Tick(static_cast<double>(tick++) * app::Runner::kStep); };
    for (int i = 0; i < 4000 && followers->GetInstances().size() < 2; ++i) frame();
    ASSERT_EQ(followers->GetInstances().size(), 2u);
    autoplay.reset();
    auto* sounds = session.GetWorld().FindComponent<poseway::GameSounds>(true);
    ASSERT_TRUE(sounds);
    // Up to now: passes and the two mates won.
    const int passes = sounds->GetPlayCount(poseway::GameSound::Pass);
    EXPECT_EQ(std::count(vibrations.begin(), vibrations.end(), poseway::GameSounds::kPassVibration), passes);
    EXPECT_EQ(std::count(vibrations.begin(), vibrations.end(), poseway::GameSounds::kMateVibration), 2);
    vibrations.clear();
    // Read before the fail is sent: the capture's length in steps is the index of the block the
    // next tick adds.
    const size_t failStep = mixer->GetCapture().size() / kStepSamples;
    session.Resolve<poseway::IGameStateDirector>().FailStage(std::make_shared<poseway::FailMessage>());
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(sounds->GetPlayCount(poseway::GameSound::Crash), 1);
    EXPECT_EQ(sounds->GetPlayCount(poseway::GameSound::FollowerDown), 2);
    // One entry in all: the two followers' falls add sounds but no vibration.
    EXPECT_EQ(vibrations, std::vector<int>{poseway::GameSounds::kHitVibration});
    auto blocks = Blocks(mixer->GetCapture());
    EXPECT_TRUE(HasOnsetNear(Onsets(blocks), failStep));
}

TEST(Sound, TheMuteButtonSilencesTheGameUntilTappedAgainAndKeepsItsTapsFromTheStartButton) {
    app::RunOptions o;
    o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    o.audio = engine::AudioOutput::Loopback;
    app::Runner runner(o, nullptr);
    auto& world = runner.GetSession().GetWorld();
    long long tick = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) runner.Tick(static_cast<double>(tick++) * app::Runner::kStep);
    };
    frames(3);
    auto* sounds = world.FindComponent<poseway::GameSounds>(true);
    ASSERT_TRUE(sounds);
    engine::Text* label = nullptr;
    for (auto* text : world.FindComponents<engine::Text>(true))
        if (text->GetText() == "Sound") label = text;
    ASSERT_TRUE(label) << "the mute button shows that sound is on";
    const engine::Node& button = *label->GetNode().GetParent();
    auto corners = button.GetComponent<engine::RectTransform>()->GetWorldCorners();
    const glm::vec2 onTheButton = (corners[0] + corners[2]) * 0.5f;
    // Press and release fall in different frames, and two frames follow the release before the
    // checks read the outcome.
    auto tap = [&](glm::vec2 at) {
        auto* events = world.GetModule<engine::EventSystem>();
        events->InjectPointerDown(0, at);
        frames(1);
        events->InjectPointerUp(0, at);
        frames(2);
    };
    bool started = false;
    auto watch = runner.GetSession().Resolve<poseway::IGameStateDirector>().OnChangeCycle().Subscribe(
        [&](const poseway::CycleMessagePtr& m) { started = started || m->Type() == poseway::CycleMessageType::Run; });
    tap(onTheButton);
    EXPECT_TRUE(sounds->IsMuted());
    EXPECT_TRUE(world.GetModule<AudioMixer>()->IsMuted());
    EXPECT_EQ(label->GetText(), "Muted");
    // Muting takes hold before the tap's own sound, so that sound is not counted; the tap that
    // unmutes is, which makes the count 1 at the end.
    EXPECT_EQ(sounds->GetPlayCount(poseway::GameSound::Tap), 0);
    EXPECT_FALSE(started) << "the start button under it took the tap";
    // Anywhere else the screen is the start button: the run starts, unheard.
    tap({270, 600});
    EXPECT_TRUE(started);
    EXPECT_EQ(sounds->GetPlayCount(poseway::GameSound::RunStart), 0);
    tap(onTheButton);
    EXPECT_FALSE(sounds->IsMuted());
    EXPECT_EQ(label->GetText(), "Sound");
    EXPECT_EQ(sounds->GetPlayCount(poseway::GameSound::Tap), 1);
}

class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests running at the same time out of each
        // other's directory.
        _dir =
            std::filesystem::temp_directory_path() / ("poseway-sound-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    // The WAV a headless run of one perfect stage writes with `args`.
    engine::WavData Run(const std::string& name, const std::string& args) {
        auto path = _dir / (name + ".wav");
        auto r = RunExecutable("--headless --autoplay perfect --levels 1 --audio-out " + path.string() + " " + args,
                               _dir / name);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The raw bytes are kept next to the parsed samples, so two files can be compared whole,
        // header included.
        _bytes[name] = ReadFile(path);
        engine::WavData wav;
        std::string error;
        EXPECT_TRUE(engine::ParseWav(_bytes[name], wav, error)) << error;
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.sampleRate, 48000);
        return wav;
    }
    std::filesystem::path _dir;
    std::map<std::string, std::string> _bytes;
};

TEST_F(SoundFiles, AMutedRunIsSilentBitForBit) {
    auto heard = Run("heard", "--seed 2");
    auto muted = Run("muted", "--seed 2 --mute");
    ASSERT_EQ(muted.samples.size(), heard.samples.size()) << "the same run, as long";
    // Without this, a game that made no sound at all would pass the silence check below too.
    EXPECT_TRUE(std::any_of(heard.samples.begin(), heard.samples.end(), [](int16_t v) { return v != 0; }));
    EXPECT_TRUE(std::all_of(muted.samples.begin(), muted.samples.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(SoundFiles, TwoRunsWithTheSameSeedWriteTheSameWav) {
    auto first = Run("first", "--seed 3");
    Run("second", "--seed 3");
    EXPECT_TRUE(std::any_of(first.samples.begin(), first.samples.end(), [](int16_t v) { return v != 0; }));
    // EXPECT_TRUE on the comparison keeps a failure from printing both files' bytes.
    EXPECT_TRUE(_bytes["first"] == _bytes["second"]);
}

}  // namespace

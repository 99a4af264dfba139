// The WAV reader and the sound asset's checks: good files read back as
// written; bad and hostile ones are refused with one line naming the file.
#include "engine/audio/Sound.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/Wav.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/scene/Component.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// The byte tests encode a valid WAV, damage one part of it and check what the reader says. The
// SoundContent tests go the longer way: they write sounds and a template to a temporary directory
// and load the template, so that the cue's own checks and the reference to the holder show in the
// message. Tone gives the same samples for the same length, so a test can call it again for the
// expected values instead of keeping a copy.
std::vector<int16_t> Tone(size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(8000 * std::sin(0.05 * static_cast<double>(i)));
    return s;
}

// Writes the low byte first, as WAV stores numbers: 2036 is 0x7f4 and becomes f4 07 00 00. It
// overwrites in place, so the string must already reach at + 4.
void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutU16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xff);
    s[at + 1] = static_cast<char>(v >> 8);
}

// Offsets in the 44-byte header EncodeWav writes.
constexpr size_t kRiffSize = 4, kFormat = 20, kChannels = 22, kRate = 24, kBlockAlign = 32, kBits = 34, kDataSize = 40;

// 1000 mono samples of 2 bytes make 2000 bytes of data and, with the header, a file of 2044. The
// RIFF size leaves out the first 8 bytes and is 2036. Expected messages below rest on these
// numbers.
std::string GoodWav() { return EncodeWav(Tone(1000), 1, 22050); }

TEST(Wav, ReadsBackWhatItWrites) {
    for (int channels : {1, 2}) {
        for (int rate : {22050, 44100, 48000}) {
            // The count is a multiple of the channels, so the data holds whole frames.
            auto samples = Tone(static_cast<size_t>(300 * channels));
            WavData wav;
            std::string error;
            ASSERT_TRUE(ParseWav(EncodeWav(samples, channels, rate), wav, error)) << error;
            EXPECT_EQ(wav.channels, channels);
            EXPECT_EQ(wav.sampleRate, rate);
            EXPECT_EQ(wav.samples, samples);
        }
    }
}

TEST(Wav, SkipsOtherChunksAndTheirPadding) {
    std::string wav = GoodWav();
    // An odd-sized "LIST" chunk between the format and the data, padded to even.
    std::string list = std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + std::string(1, '\0');
    // Offset 36 is where the data chunk starts: 12 bytes of RIFF header, then 8 + 16 of format
    // chunk. The inserted chunk states a size of 3 but takes 12 bytes with its header and padding;
    // a reader that ignored the padding would look for the next chunk one byte early.
    wav.insert(36, list);
    // The insertion made the stored size 12 too small; it becomes 2056 - 8 = 2048.
    PutU32(wav, kRiffSize, static_cast<uint32_t>(wav.size() - 8));
    auto sound = Sound::FromBytes(wav, "sounds/listed.wav");
    EXPECT_EQ(sound->GetSamples(), Tone(1000));
}

struct BadWav {
    const char* name;
    // Changes a fresh good file in place, so no case sees another's damage.
    std::function<void(std::string&)> spoil;
    // A part of the message, not the whole of it.
    const char* expected;
};

TEST(Wav, RefusesBadAndHostileFilesWithOneLineNamingTheFile) {
    // The huge sizes are there for 32-bit wrap-around: data starting at 44 with size 0xfffffffe
    // would end at 42, which looks inside the file. The stereo and 48 kHz cases are well-formed
    // files that ParseWav accepts, as the read-back test shows, and Sound::FromBytes refuses them.
    const std::vector<BadWav> cases = {
        {"empty", [](std::string& s) { s.clear(); }, "expected a WAV file (a RIFF header with WAVE), found 0 bytes"},
        {"not riff", [](std::string& s) { s.replace(0, 4, "OggS"); }, "found another format"},
        {"riff size past the end", [](std::string& s) { PutU32(s, kRiffSize, static_cast<uint32_t>(s.size())); },
         "expected the RIFF size within the file"},
        {"riff size that overflows", [](std::string& s) { PutU32(s, kRiffSize, 0xffffffffu); },
         "expected the RIFF size within the file"},
        {"data past the end",
         [](std::string& s) {
             // The file shrinks to 1944 bytes and its RIFF size is corrected to 1936, so that
             // check passes and the data chunk, which still claims 2000 bytes, is what gets
             // refused.
             s.resize(s.size() - 100);
             PutU32(s, kRiffSize, static_cast<uint32_t>(s.size() - 8));
         },
         "expected the \"data\" chunk within the file"},
        {"data size that overflows", [](std::string& s) { PutU32(s, kDataSize, 0xfffffffeu); },
         "expected the \"data\" chunk within the file"},
        {"format chunk size that overflows", [](std::string& s) { PutU32(s, 16, 0xfffffff0u); },
         "expected the \"fmt \" chunk within the file"},
        {"zero channels", [](std::string& s) { PutU16(s, kChannels, 0); }, "expected one channel or more, found 0"},
        {"8-bit", [](std::string& s) { PutU16(s, kBits, 8); }, "expected 16-bit samples, found 8-bit"},
        {"float samples", [](std::string& s) { PutU16(s, kFormat, 3); },
         "expected PCM samples (format 1), found format 3"},
        {"zero rate", [](std::string& s) { PutU32(s, kRate, 0); }, "expected a sample rate above 0, found 0"},
        {"block size that lies", [](std::string& s) { PutU16(s, kBlockAlign, 7); },
         "expected a block of 2 bytes, found 7"},
        {"half a frame", [](std::string& s) { PutU32(s, kDataSize, 1999); }, "expected whole frames of 2 bytes"},
        {"no data chunk", [](std::string& s) { s.replace(36, 4, "junk"); }, "expected a data chunk, found none"},
        {"no format chunk", [](std::string& s) { s.replace(12, 4, "junk"); },
         "expected the format chunk before the data chunk"},
        {"stereo", [](std::string& s) { s = EncodeWav(Tone(1000), 2, 22050); },
         "expected a mono sound, found 2 channels"},
        {"48 kHz", [](std::string& s) { s = EncodeWav(Tone(1000), 1, 48000); },
         "expected a sample rate of 22050 or 44100 Hz, found 48000"},
        {"no samples", [](std::string& s) { s = EncodeWav({}, 1, 44100); },
         "expected samples in the data chunk, found none"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = GoodWav();
        c.spoil(bytes);
        try {
            Sound::FromBytes(bytes, "sounds/bad.wav");
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            std::string line = e.what();
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            EXPECT_EQ(line.rfind("sounds/bad.wav: /: ", 0), 0u) << line;
            EXPECT_NE(line.find(c.expected), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
    }
}

// A component with one cue, as a game's sound bank has.
struct Beeper : Component {
    SoundCue beep;
};

class SoundContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the path keeps two tests of this fixture out of each other's
        // directory.
        _dir = std::filesystem::temp_directory_path() /
               ("poseway-sounds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir / "sounds");
        RegisterAudioContent(_registry);
        _registry.Component<Beeper>("Beeper").Field("beep", &Beeper::beep);
        Write("sounds/good.wav", GoodWav());
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    // The path is relative to the test's directory and its folder must exist. Binary mode keeps
    // newline bytes in a WAV from being translated on Windows.
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(_dir / path, std::ios::binary) << bytes;
    }
    // The line that loading a template with this cue gets, or "" when it loads.
    std::string LoadCue(const std::string& cue) {
        // The cue goes in as raw JSON, so a case can pass an object or, to get the type wrong, a
        // quoted string. Each call overwrites the template of the last.
        Write("beeper.json", R"({"name": "B", "components": [{"type": "Beeper", "beep": )" + cue + "}]}");
        ContentLoader loader(_registry, _dir.string());
        try {
            loader.LoadTemplate("beeper.json");
            return "";
        } catch (const ContentError& e) {
            return e.what();
        }
    }

    std::filesystem::path _dir;
    ContentRegistry _registry;
};

TEST_F(SoundContent, ACueLoadsItsClip) {
    EXPECT_EQ(LoadCue(R"({"clip": "sounds/good.wav", "volume": 0.5, "pitch": [0.9, 1.1]})"), "");
}

TEST_F(SoundContent, BadCuesAndClipsGetOneLineEach) {
    Write("sounds/stereo.wav", EncodeWav(Tone(100), 2, 44100));
    std::string truncated = GoodWav();
    // The cut falls inside the format chunk, but the RIFF size is checked first: 2036 + 8 gives
    // the 2044 in the expected line, against 30 bytes present.
    truncated.resize(30);
    Write("sounds/truncated.wav", truncated);
    // A fault in the cue is reported against beeper.json with the path of the field. A fault
    // inside the clip is reported against the sound file, with the cue's place added in brackets.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"clip": "sounds/missing.wav"})",
         "beeper.json: /components/0/beep/clip: expected a sound file, found \"sounds/missing.wav\" which does not "
         "exist"},
        {R"({"clip": "sounds/stereo.wav"})",
         "sounds/stereo.wav: /: expected a mono sound, found 2 channels (referenced from beeper.json at "
         "/components/0/beep/clip)"},
        {R"({"clip": "sounds/truncated.wav"})",
         "sounds/truncated.wav: /: expected the RIFF size within the file's 30 bytes, found 2044 (referenced from "
         "beeper.json at "
         "/components/0/beep/clip)"},
        {R"({"volume": 1})",
         "beeper.json: /components/0/beep: expected field \"clip\" of a sound cue, which is missing"},
        {R"({"clip": "sounds/good.wav", "volume": 2})",
         "beeper.json: /components/0/beep/volume: expected a volume from 0 to 1, found the number 2"},
        {R"({"clip": "sounds/good.wav", "pitch": [1.2, 1.1]})",
         "beeper.json: /components/0/beep/pitch: expected min <= max, both from 0.25 to 4, found an array"},
        {R"({"clip": "sounds/good.wav", "pitch": 1})",
         "beeper.json: /components/0/beep/pitch: expected a pitch range [min, max], found the number 1"},
        {R"({"clip": "sounds/good.wav", "loud": true})",
         "beeper.json: /components/0/beep/loud: expected a field of a sound cue (clip, volume, pitch), found unknown "
         "field \"loud\""},
        {R"("sounds/good.wav")", "beeper.json: /components/0/beep: expected a sound cue"},
    };
    for (auto& [cue, line] : cases) {
        SCOPED_TRACE(cue);
        // Only the start is compared, so the last case can leave out how its message ends. A cue
        // that loads gives "" and fails here, since no expected line is empty.
        EXPECT_EQ(LoadCue(cue).substr(0, line.size()), line);
    }
}

}  // namespace

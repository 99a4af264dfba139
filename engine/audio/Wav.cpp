/*
 * Turns the bytes of a 16-bit PCM WAV file into samples, and samples back into such bytes.
 * ParseWav checks the RIFF header, then walks the chunks in file order, so the format chunk has to
 * come before the data chunk whose frames it describes. EncodeWav writes a fixed 44-byte header
 * and then the samples, in the layout ParseWav reads. Both use small little-endian helpers that
 * work on single bytes and so do not depend on the machine's byte order.
 */
#include "engine/audio/Wav.h"

#include <cstring>

namespace engine {

namespace {

// The caller has checked that at + 3 lies inside b. Going through unsigned char keeps a byte such
// as 0xff from being sign-extended over the higher bytes.
uint32_t ReadU32(std::string_view b, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

uint16_t ReadU16(std::string_view b, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(b[at + i])); };
    return static_cast<uint16_t>(u(0) | u(1) << 8);
}

void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

}  // namespace

bool ParseWav(std::string_view bytes, WavData& out, std::string& error) {
    auto fail = [&](std::string what) {
        error = std::move(what);
        return false;
    };
    // The size test comes first, so the reads of bytes 0 to 11 stay inside the file.
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return fail("expected a WAV file (a RIFF header with WAVE), found " +
                    (bytes.size() < 12 ? std::to_string(bytes.size()) + " bytes" : std::string("another format")));
    // The RIFF size may be short (a truncated file) but never longer than the file.
    uint64_t riffEnd = 8 + static_cast<uint64_t>(ReadU32(bytes, 4));
    if (riffEnd > bytes.size())
        return fail("expected the RIFF size within the file's " + std::to_string(bytes.size()) + " bytes, found " +
                    std::to_string(riffEnd));
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk header and are ignored. riffEnd is within the
    // file here, so the header reads are too.
    while (at + 8 <= riffEnd) {
        std::string_view id = bytes.substr(at, 4);
        uint64_t size = ReadU32(bytes, at + 4);
        uint64_t body = at + 8;
        // Summed in 64 bits, so a chunk size near 4 GiB cannot wrap round and pass.
        if (body + size > riffEnd)
            return fail("expected the \"" + std::string(id) + "\" chunk within the file, found " +
                        std::to_string(size) + " bytes at offset " + std::to_string(body) + " past its end");
        if (id == "fmt ") {
            if (size < 16) return fail("expected a format chunk of 16 bytes or more, found " + std::to_string(size));
            format = ReadU16(bytes, body);
            channels = ReadU16(bytes, body + 2);
            rate = ReadU32(bytes, body + 4);
            blockAlign = ReadU16(bytes, body + 12);
            bits = ReadU16(bytes, body + 14);
            // WAVE_FORMAT_EXTENSIBLE carries its real format in the first two bytes of the sub-format GUID.
            if (format == 0xfffe && size >= 26) format = ReadU16(bytes, body + 24);
            // An extensible format chunk under 26 bytes keeps 0xfffe and is refused here.
            if (format != 1) return fail("expected PCM samples (format 1), found format " + std::to_string(format));
            if (channels == 0) return fail("expected one channel or more, found 0");
            if (bits != 16) return fail("expected 16-bit samples, found " + std::to_string(bits) + "-bit");
            if (rate == 0) return fail("expected a sample rate above 0, found 0");
            // With channels at least 1, this also makes blockAlign non-zero, which the remainder
            // taken for the data chunk relies on.
            if (blockAlign != channels * 2)
                return fail("expected a block of " + std::to_string(channels * 2) + " bytes, found " +
                            std::to_string(blockAlign));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("expected the format chunk before the data chunk");
            if (size % blockAlign != 0)
                return fail("expected whole frames of " + std::to_string(blockAlign) +
                            " bytes in the data chunk, found " + std::to_string(size) + " bytes");
            // out is written from here on, after the last check, so a refused file leaves it
            // untouched. Chunks after the first data chunk are not read.
            out.sampleRate = static_cast<int>(rate);
            out.channels = channels;
            out.bitsPerSample = bits;
            out.samples.resize(static_cast<size_t>(size / 2));
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = static_cast<int16_t>(ReadU16(bytes, static_cast<size_t>(body) + 2 * i));
            return true;
        }
        // Chunks are padded to an even size.
        at = static_cast<size_t>(body + size + (size & 1));
    }
    return fail(haveFormat ? "expected a data chunk, found none" : "expected a format chunk, found none");
}

std::string EncodeWav(const std::vector<int16_t>& samples, int channels, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The RIFF size leaves out its own 8-byte start: two samples give 4 data bytes, a size of 40
    // and a file of 48.
    PutU32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    PutU32(s, 16);
    PutU16(s, 1);
    PutU16(s, static_cast<uint16_t>(channels));
    PutU32(s, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 48000 Hz in stereo gives 192000.
    PutU32(s, static_cast<uint32_t>(sampleRate * channels * 2));
    PutU16(s, static_cast<uint16_t>(channels * 2));
    PutU16(s, 16);
    s += "data";
    PutU32(s, dataBytes);
    for (int16_t v : samples) PutU16(s, static_cast<uint16_t>(v));
    return s;
}

}  // namespace engine

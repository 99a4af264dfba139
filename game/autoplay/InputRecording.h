#pragma once
// Recorded input that replays exactly: every pointer event and screen resize
// with the simulation step it was delivered in, together with the seed, the
// screen, a hash of the content and the build's version, and the runner's and
// followers' final positions, so that a replay can prove it ended the same.
#include "engine/rx/Subscription.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace poseway {

class GameSession;

struct RecordedInput {
    enum class Kind { Down, Move, Up, Resize };
    int64_t frame = 0;
    Kind kind = Kind::Move;
    int pointerId = 0;
    // Pointer: screen pixels. Resize: the new width and height.
    glm::vec2 value{0};
};

// The largest screen side, in pixels, a run or a recording may have.
inline constexpr int kMaxScreenPixels = 16384;
// A day of steps at 60 Hz: a recording longer than that is not a run.
inline constexpr int64_t kMaxRecordedFrames = int64_t(86400) * 60;
// Far above any day of input; /dev/zero and the like stop here.
inline constexpr size_t kMaxRecordingBytes = size_t(64) << 20;

// One check for the command line and for recordings.
bool IsScreenSize(double width, double height);
// Insets of 0 or more that leave part of the screen.
bool IsSafeArea(const glm::vec4& insets, int width, int height);

struct InputRecording {
    std::string version;
    std::string contentHash;
    uint64_t seed = 1;
    int width = 0, height = 0;
    glm::vec4 safeArea{0};  // left, top, right, bottom
    std::vector<RecordedInput> inputs;
    // Steps run in all, and the positions the world ended with.
    int64_t frames = 0;
    std::vector<glm::vec3> finalPositions;

    std::string ToJson() const;
    // Throws engine::ContentError naming `path`, the place and what was expected.
    static InputRecording Parse(const std::string& text, const std::string& path);
    static InputRecording Load(const std::string& path);
    // Throws engine::ContentError naming `path` unless this build and the content
    // under `contentDir` made the recording.
    void CheckMadeBy(const std::string& path, const std::string& contentDir) const;
};

// The build's version as recordings carry it.
const char* BuildVersion();
// A hash of every file under a content directory, names and bytes.
std::string HashContent(const std::string& contentDir);
// The runner's position, then each follower's, in column order.
std::vector<glm::vec3> WorldPositions(GameSession& session);

// Records what a session is told, from construction on.
class InputRecorder {
public:
    InputRecorder(GameSession& session, InputRecording header);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    // The recording so far, ended with the world as it stands.
    InputRecording Snapshot() const;

private:
    GameSession& _session;
    InputRecording _recording;
    engine::rx::Subscription _hook;
    int _lastWidth = 0, _lastHeight = 0;
};

// Feeds a recording back in, each input at the step it was recorded in.
class InputReplayer {
public:
    InputReplayer(GameSession& session, InputRecording recording);
    InputReplayer(const InputReplayer&) = delete;
    InputReplayer& operator=(const InputReplayer&) = delete;
    const InputRecording& GetRecording() const { return _recording; }
    // Empty when the world ended where the recording did; else what differs.
    std::string CompareEnd() const;

private:
    void OnInput();

    GameSession& _session;
    InputRecording _recording;
    size_t _next = 0;
    engine::rx::Subscription _hook;
};

}  // namespace poseway

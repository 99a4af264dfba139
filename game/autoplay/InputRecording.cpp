/*
 * Writes the input a session is given as JSON, reads it back and plays it into another session, to
 * show that the same input leads to the same end. InputRecorder gathers resizes and delivered
 * pointer events with their step; Snapshot adds the step count and final positions, and ToJson
 * writes it all. Load bounds the size and hands the text to Parse, while CheckMadeBy is a separate
 * call that ties a recording to the build and content. InputReplayer walks the inputs with one
 * forward index, so it needs them in step order, and CompareEnd judges the finished run.
 */
#include "game/autoplay/InputRecording.h"

#include "game/GameSession.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/JsonText.h"
#include "engine/content/NumberField.h"
#include "engine/core/Hash.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef POSEWAY_VERSION
// Builds that set no version all carry this text, so CheckMadeBy tells them apart by the content
// hash alone.
#define POSEWAY_VERSION "unversioned"
#endif

namespace poseway {

namespace {

using nlohmann::json;

constexpr const char* kFormat = "poseway input";

// By RecordedInput::Kind.
constexpr const char* kKindNames[] = {"down", "move", "up", "resize"};

// Reads typed values out of a recording, naming the place of anything unexpected.
struct Reader {
    const std::string& path;

    [[noreturn]] void Fail(const std::string& where, const std::string& expected) const {
        throw engine::ContentError(path, where.empty() ? "/" : where, expected);
    }
    const json& Field(const json& obj, const std::string& where, const char* name) const {
        auto it = obj.find(name);
        if (it == obj.end()) Fail(where, std::string("expected the field \"") + name + "\"");
        return *it;
    }
    std::string String(const json& v, const std::string& where) const {
        if (!v.is_string()) Fail(where, "expected a string");
        return v.get<std::string>();
    }
    int64_t Integer(const json& v, const std::string& where, int64_t min, int64_t max) const {
        if (!v.is_number_integer()) Fail(where, "expected a whole number");
        // A number past the signed range would wrap in the conversion below, 2^64-1 turning into
        // -1, so it is compared as unsigned first. This needs a max that is not negative.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(max))
            Fail(where, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        int64_t i = v.get<int64_t>();
        if (i < min || i > max)
            Fail(where, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return i;
    }
    // Places on the screen and in the world: a billion pixels or metres is past any of them.
    float Number(const json& v, const std::string& where) const {
        return engine::ReadNumber(v, path, where, engine::NumberRule::Between(-1e9, 1e9));
    }
    // A size of 0 accepts an array of any length, so it cannot be used to demand an empty one.
    const json& Array(const json& v, const std::string& where, size_t size) const {
        if (!v.is_array() || (size > 0 && v.size() != size))
            Fail(where, size > 0 ? "expected an array of " + std::to_string(size) : "expected an array");
        return v;
    }
    glm::vec3 Vec3(const json& v, const std::string& where) const {
        Array(v, where, 3);
        return {Number(v[0], where + "/0"), Number(v[1], where + "/1"), Number(v[2], where + "/2")};
    }
};

}  // namespace

const char* BuildVersion() { return POSEWAY_VERSION; }

// A NaN fails the comparisons and 1080.5 the floor test. Sides within the limit are also exact as
// floats, which is how a recorded resize holds them.
bool IsScreenSize(double width, double height) {
    auto side = [](double v) { return v >= 1 && v <= kMaxScreenPixels && v == std::floor(v); };
    return side(width) && side(height);
}

bool IsSafeArea(const glm::vec4& insets, int width, int height) {
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    for (int i = 0; i < 4; ++i)
        if (!(insets[i] >= 0 && insets[i] <= kMaxScreenPixels)) return false;
    // Strictly less, so that some of the screen remains: on a width of 1080, left 500 and right
    // 580 are refused, while 500 and 579 leave one pixel.
    return insets.x + insets.z < width && insets.y + insets.w < height;
}

std::string HashContent(const std::string& contentDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), contentDir, ec).generic_string());
    // Directory iteration has no set order; sorting the relative names makes the same content hash
    // the same on each machine.
    std::sort(files.begin(), files.end());
    uint64_t h = engine::kHashSeed;
    for (auto& f : files) {
        // The extra byte is the name's closing zero, which keeps name and bytes apart: file ab
        // holding c feeds ab, 0, c and file a holding bc feeds a, 0, bc.
        h = engine::HashMore(h, f.c_str(), f.size() + 1);
        std::ifstream in(fs::path(contentDir) / f, std::ios::binary);
        char buf[1 << 14];
        // The last, shorter piece makes read fail but still sets gcount, so the second test lets
        // the tail of the file into the hash.
        while (in.read(buf, sizeof buf) || in.gcount() > 0)
            h = engine::HashMore(h, buf, static_cast<size_t>(in.gcount()));
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// A missing pool, player or follower adds no entry, so the count of positions can vary and
// CompareEnd checks it before comparing them.
std::vector<glm::vec3> WorldPositions(GameSession& session) {
    std::vector<glm::vec3> out;
    auto& world = session.GetWorld();
    if (auto* pool = world.FindComponent<PlayerPool>(true))
        if (auto* player = pool->GetPlayer()) out.push_back(player->Move().Transform().GetPosition());
    if (auto* doppels = world.FindComponent<DoppelPool>(true))
        for (auto& d : doppels->GetInstances())
            if (auto* p = d.Get()) out.push_back(p->GetNode().GetPosition());
    return out;
}

std::string InputRecording::ToJson() const {
    json inputsJson = json::array();
    // Each input is a row of five that Parse reads by place, for example [120, "down", 0, 540.0,
    // 300.0] for frame, kind, pointer, x and y.
    for (auto& in : inputs)
        inputsJson.push_back(
            {in.frame, kKindNames[static_cast<size_t>(in.kind)], in.pointerId, in.value.x, in.value.y});
    json finalJson = json::array();
    // A float widens to a double without loss and is written with enough digits to read back the
    // same, which the exact comparison in CompareEnd relies on.
    for (auto& p : finalPositions) finalJson.push_back({p.x, p.y, p.z});
    json j = {{"format", kFormat},          {"version", version},
              {"contentHash", contentHash}, {"seed", seed},
              {"screen", {width, height}},  {"safeArea", {safeArea.x, safeArea.y, safeArea.z, safeArea.w}},
              {"frames", frames},           {"finalPositions", finalJson},
              {"inputs", inputsJson}};
    return j.dump();
}

InputRecording InputRecording::Parse(const std::string& text, const std::string& path) {
    json doc = engine::ParseJsonText(text, path);
    Reader r{path};
    if (!doc.is_object()) r.Fail("/", "expected an object holding a recording of input");
    if (r.String(r.Field(doc, "", "format"), "/format") != kFormat)
        r.Fail("/format", std::string("expected \"") + kFormat + "\"");
    InputRecording rec;
    rec.version = r.String(r.Field(doc, "", "version"), "/version");
    rec.contentHash = r.String(r.Field(doc, "", "contentHash"), "/contentHash");
    const json& seed = r.Field(doc, "", "seed");
    // Integer stops at the signed range, but a seed may use all 64 bits, so it is checked here by
    // itself.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
        r.Fail("/seed", "expected a whole number from 0 to 2^64-1");
    rec.seed = seed.get<uint64_t>();
    const json& screen = r.Array(r.Field(doc, "", "screen"), "/screen", 2);
    rec.width = static_cast<int>(r.Integer(screen[0], "/screen/0", 1, kMaxScreenPixels));
    rec.height = static_cast<int>(r.Integer(screen[1], "/screen/1", 1, kMaxScreenPixels));
    const json& safe = r.Array(r.Field(doc, "", "safeArea"), "/safeArea", 4);
    for (int i = 0; i < 4; ++i)
        rec.safeArea[i] = r.Number(safe[static_cast<size_t>(i)], "/safeArea/" + std::to_string(i));
    if (!IsSafeArea(rec.safeArea, rec.width, rec.height))
        r.Fail("/safeArea", "expected insets of 0 or more that leave part of the " + std::to_string(rec.width) + "x" +
                                std::to_string(rec.height) + " screen");
    // Has to be read before the inputs, whose frames may not go past it.
    rec.frames = r.Integer(r.Field(doc, "", "frames"), "/frames", 0, kMaxRecordedFrames);
    const json& finals = r.Array(r.Field(doc, "", "finalPositions"), "/finalPositions", 0);
    for (size_t i = 0; i < finals.size(); ++i)
        rec.finalPositions.push_back(r.Vec3(finals[i], "/finalPositions/" + std::to_string(i)));
    const json& inputs = r.Array(r.Field(doc, "", "inputs"), "/inputs", 0);
    int64_t last = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::string at = "/inputs/" + std::to_string(i);
        const json& e = r.Array(inputs[i], at, 5);
        RecordedInput in;
        // The lower bound is the frame of the input before, so frames may repeat but not go back:
        // 10, 12, 12 passes, while 10, 12, 11 fails at the third.
        in.frame = r.Integer(e[0], at + "/0", last, rec.frames);
        last = in.frame;
        std::string kind = r.String(e[1], at + "/1");
        auto named = std::find(std::begin(kKindNames), std::end(kKindNames), kind);
        if (named == std::end(kKindNames))
            r.Fail(at + "/1", "expected down, move, up or resize, found \"" + kind + "\"");
        // The place in kKindNames is the enum's value, so the names and Kind have to keep the same
        // order.
        in.kind = static_cast<RecordedInput::Kind>(named - std::begin(kKindNames));
        in.pointerId = static_cast<int>(r.Integer(e[2], at + "/2", 0, 1 << 20));
        in.value = {r.Number(e[3], at + "/3"), r.Number(e[4], at + "/4")};
        // The replayer casts these to int for the screen, so fractions and sizes out of range have
        // to stop here.
        if (in.kind == RecordedInput::Kind::Resize && !IsScreenSize(in.value.x, in.value.y))
            r.Fail(at, "expected a screen size of whole numbers from 1x1 to " + std::to_string(kMaxScreenPixels) + "x" +
                           std::to_string(kMaxScreenPixels));
        rec.inputs.push_back(in);
    }
    return rec;
}

InputRecording InputRecording::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw engine::ContentError(path, "/", "expected a readable recording of input");
    // Read in pieces up to the bound, so that an endless file stops there.
    std::string text;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Tested after each piece, so the text goes past the bound by at most one buffer of 65,536
        // bytes before the load is given up.
        if (text.size() > kMaxRecordingBytes)
            throw engine::ContentError(
                path, "/", "expected a recording of at most " + std::to_string(kMaxRecordingBytes) + " bytes");
    }
    return Parse(text, path);
}

void InputRecording::CheckMadeBy(const std::string& path, const std::string& contentDir) const {
    std::string hash = HashContent(contentDir);
    if (version == BuildVersion() && contentHash == hash) return;
    throw engine::ContentError(path, "/",
                               std::string("expected a recording of this build (") + BuildVersion() +
                                   ") and content (" + hash + "), found one of build " + version + " and content " +
                                   contentHash);
}

InputRecorder::InputRecorder(GameSession& session, InputRecording header)
    : _session(session), _recording(std::move(header)) {
    auto& world = session.GetWorld();
    auto* screen = world.GetModule<engine::Screen>();
    // Starting from the present size means only later changes are recorded; the starting size is
    // the header's to give.
    _lastWidth = screen->GetWidth();
    _lastHeight = screen->GetHeight();
    // A resize shows in the input phase of the step it is delivered in, before any pointer event.
    _hook = world.AddHook(
        engine::FrameHook::Input,
        [this, screen] {
            // Compares with the size last seen, so several changes between two steps are kept as
            // one resize to the final size.
            if (screen->GetWidth() == _lastWidth && screen->GetHeight() == _lastHeight) return;
            _lastWidth = screen->GetWidth();
            _lastHeight = screen->GetHeight();
            RecordedInput in;
            in.frame = _session.GetWorld().GetFrameCount();
            in.kind = RecordedInput::Kind::Resize;
            in.value = {static_cast<float>(_lastWidth), static_cast<float>(_lastHeight)};
            _recording.inputs.push_back(in);
        },
        -1000);
    world.GetModule<engine::EventSystem>()->SetOnDeliver([this](const engine::EventSystem::InputEvent& e) {
        RecordedInput in;
        in.frame = _session.GetWorld().GetFrameCount();
        in.kind = e.kind == engine::EventSystem::InputKind::Down ? RecordedInput::Kind::Down
                  : e.kind == engine::EventSystem::InputKind::Up ? RecordedInput::Kind::Up
                                                                 : RecordedInput::Kind::Move;
        in.pointerId = e.pointerId;
        in.value = e.position;
        _recording.inputs.push_back(in);
    });
}

// The callback holds this object's address, so it has to go before the object does; the session
// must still be alive here.
InputRecorder::~InputRecorder() { _session.GetWorld().GetModule<engine::EventSystem>()->SetOnDeliver(nullptr); }

// Works on a copy, so recording goes on and a later call can give a longer one. Parse will hold
// the inputs' frames to the count taken here.
InputRecording InputRecorder::Snapshot() const {
    InputRecording r = _recording;
    r.frames = _session.GetWorld().GetFrameCount();
    r.finalPositions = WorldPositions(_session);
    return r;
}

InputReplayer::InputReplayer(GameSession& session, InputRecording recording)
    : _session(session), _recording(std::move(recording)) {
    _hook = session.GetWorld().AddHook(
        engine::FrameHook::Input, [this] { OnInput(); }, engine::EventSystem::kInputHookOrder - 60);
}

void InputReplayer::OnInput() {
    auto& world = _session.GetWorld();
    auto* events = world.GetModule<engine::EventSystem>();
    int64_t frame = world.GetFrameCount();
    auto& inputs = _recording.inputs;
    // Less or equal, so an input whose step has already passed goes in late and does not block
    // those behind it. With inputs at 5, 5 and 9, step 5 takes two and leaves _next at 2 until
    // step 9.
    while (_next < inputs.size() && inputs[_next].frame <= frame) {
        const RecordedInput& in = inputs[_next++];
        switch (in.kind) {
            case RecordedInput::Kind::Down: events->InjectPointerDown(in.pointerId, in.value); break;
            case RecordedInput::Kind::Move: events->InjectPointerMove(in.pointerId, in.value); break;
            case RecordedInput::Kind::Up: events->InjectPointerUp(in.pointerId, in.value); break;
            case RecordedInput::Kind::Resize:
                world.GetModule<engine::Screen>()->SetSize(static_cast<int>(in.value.x), static_cast<int>(in.value.y));
                break;
        }
    }
}

// Reports only the first difference, from coarse to fine: steps, then bodies, then positions. The
// counts have to match before the loop, which indexes both lists together.
std::string InputReplayer::CompareEnd() const {
    auto& world = _session.GetWorld();
    std::ostringstream out;
    if (world.GetFrameCount() != _recording.frames) {
        out << "ended at step " << world.GetFrameCount() << ", the recording at step " << _recording.frames;
        return out.str();
    }
    auto now = WorldPositions(_session);
    if (now.size() != _recording.finalPositions.size()) {
        out << now.size() << " bodies at the end, the recording " << _recording.finalPositions.size();
        return out.str();
    }
    for (size_t i = 0; i < now.size(); ++i) {
        // Exact equality with no tolerance: a replay counts as the same only if each coordinate
        // is.
        if (now[i] == _recording.finalPositions[i]) continue;
        auto& a = now[i];
        auto& b = _recording.finalPositions[i];
        // Nine significant digits are enough to tell two different floats apart, so even the
        // smallest drift shows in the message.
        out.precision(9);
        out << (i == 0 ? std::string("the runner") : "follower " + std::to_string(i)) << " ended at (" << a.x << ", "
            << a.y << ", " << a.z << "), the recording at (" << b.x << ", " << b.y << ", " << b.z << ")";
        return out.str();
    }
    return {};
}

}  // namespace poseway

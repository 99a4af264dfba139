// Hostile and mistaken content, one kind per row: a copy of the content with
// one thing broken, run through the executable. Each is refused before play
// with exit status 2 and one line on standard error naming the file, the
// place and what was expected.
#include "tests/scenario/Executable.h"

#include "engine/audio/Wav.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace bad_content {

namespace fs = std::filesystem;
using nlohmann::json;

// The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so a
// caller can start the executable as soon as this returns. An existing file is replaced whole, and
// binary mode keeps the bytes of fonts and sounds as given.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Malformed text makes json::parse throw, so this suits the content while it is still well formed;
// rows that need broken JSON write it as text with WriteFile or Replace.
json ReadJson(const fs::path& p) { return json::parse(ReadFile(p)); }

// nlohmann's default json object keeps its keys sorted, so a file written back lists its keys
// alphabetically, whatever order it had before. JSON paths stay the same, but line numbers and the
// order in which keys are met may not.
void WriteJson(const fs::path& p, const json& j) { WriteFile(p, j.dump(1)); }

// Edits one JSON file of the content copy in place.
void EditJson(const fs::path& p, const std::function<void(json&)>& edit) {
    json j = ReadJson(p);
    // The edit works on the parsed tree in memory and nothing reaches the disk until it returns. A
    // fatal assertion inside the edit leaves only that callback, so the file is still written
    // afterwards, with whatever was changed up to then.
    edit(j);
    WriteJson(p, j);
}

// Changes the first occurrence only, so the text searched for has to be specific enough to hit the
// intended place. The function returns void because ASSERT_NE needs that.
void Replace(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = ReadFile(p);
    auto at = text.find(from);
    // Without this check, content that has since been reworded would be left unbroken and the row
    // would fail later with a puzzling exit status. The assertion leaves this function but not the
    // caller, which goes on to run the executable.
    ASSERT_NE(at, std::string::npos) << from << " in " << p;
    WriteFile(p, text.replace(at, from.size(), to));
}

// The first component of `type` in a file's node tree, and its JSON path.
std::pair<json*, std::string> FindComponent(json& node, const std::string& type, const std::string& where = "") {
    // Depth first, with a node's own components before its children, so "first" means nearest the
    // root along the earliest branch. The pointer returned leads into the caller's tree and is
    // good only while the arrays that hold the component are not resized or destroyed.
    if (node.contains("components"))
        for (size_t i = 0; i < node["components"].size(); ++i)
            if (node["components"][i]["type"] == type)
                return {&node["components"][i], where + "/components/" + std::to_string(i)};
    if (node.contains("children"))
        for (size_t i = 0; i < node["children"].size(); ++i) {
            // The path grows on the way down: the first component of the root's second child comes
            // back as "/children/1/components/0", the form that the place column of the rows uses.
            auto found = FindComponent(node["children"][i], type, where + "/children/" + std::to_string(i));
            if (found.first) return found;
        }
    // A null pointer means that neither this node nor anything below it has the type. The loop
    // above tests for it to go on to the next child, and EditComponent asserts on it.
    return {nullptr, ""};
}

// The casts to uint8_t come before the shift because char may be signed, and a byte such as 0x80
// would otherwise spread ones over the high bits. Bytes 0x01 0x80 give 0x0180, that is 384. The
// caller keeps at + 1 inside the string.
uint16_t BigEndian16(const std::string& d, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1]));
}

// Where a TrueType table starts, from the file's table directory.
size_t TableOffset(const std::string& font, const std::string& tag) {
    // The directory has its table count at byte 4 and its records from byte 12, 16 bytes apiece:
    // tag, checksum, offset, length. The third record (i = 2) therefore starts at 12 + 32 = 44.
    for (size_t i = 0, n = BigEndian16(font, 4); i < n; ++i) {
        size_t r = 12 + 16 * i;
        // The offset is a 32-bit big-endian number 8 bytes into the record, put together from two
        // 16-bit halves: 0x0001 and 0x2000 make 0x12000. Widening to size_t before the shift keeps
        // a high half of 0x8000 or more from overflowing an int.
        if (font.compare(r, 4, tag) == 0) return size_t(BigEndian16(font, r + 8)) << 16 | BigEndian16(font, r + 10);
    }
    // Zero can stand for "no such table" because the start of the file is taken by the header, so
    // no real table begins there.
    return 0;
}

// One broken copy and the error line it must produce. The fields are filled by position in kRows,
// so a new field belongs at the end with a default, as alsoNamed has, or the rows have to change
// with it.
struct Row {
    // Used both as the test's name and in its temporary folder's name, so it must be unique in the
    // table and hold only letters, digits and underscores, as GoogleTest requires of parameter
    // names.
    const char* name;
    // Receives the root of the copied content, so a row can alter, add or delete files without
    // touching the content the build uses.
    std::function<void(const fs::path& content)> breakIt;
    bool needsGpu;  // fonts and shaders are read only by the real renderer
    // The error line must begin with this file, a colon, a space and then the place. It is
    // relative to the content folder and is the file that gets the blame, which for a cross-file
    // mistake need not be the file the row edited.
    const char* file;
    // Compared as a prefix only, so a row can give "/children/" where the exact index is of no
    // interest, or "line " where the line number would change with the content.
    const char* place;
    // Looked for anywhere in standard error, so it can be a fragment of the message, such as
    // "values for".
    const char* expected;
    const char* alsoNamed = "";  // the other file of a cross-file mistake
};

// Three frames are enough to tell a refusal from a start. The content path is passed on the
// command line and again as the second argument, where parent_path and filename put the same path
// together again.
RunResult RunOn(const fs::path& content, bool gpu) {
    std::string args = "--headless --frames 3 --content " + content.string();
    // Asking for screenshots is what brings in the real renderer, and with it the reading of fonts
    // and shaders. The shots folder lies beside the content copy, inside the test's root, so it is
    // removed along with it.
    if (gpu) args += " --screenshot " + (content.parent_path() / "shots").string() + " --screenshot-every 100";
    return RunExecutable(args, content.parent_path() / content.filename());
}

// Gives every row a fresh copy of the content, so rows cannot see each other's damage and can run
// in any order.
class BadContent : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart, and the row's name
        // keeps the tests within one process apart, for example poseway-bad-1234-SoundStereo.
        root = fs::temp_directory_path() / ("poseway-bad-" + std::to_string(::getpid()) + "-" + GetParam().name);
        // Process ids are reused, so a run that was killed before TearDown may have left a folder
        // of the same name. Its files would mix with the new copy if they were not cleared first.
        fs::remove_all(root);
        fs::create_directories(root);
        content = root / "content";
        fs::copy(POSEWAY_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    }
    // GoogleTest calls this after a failed assertion too, so the copy does not outlive a failing
    // row. To look at a broken copy by hand, this removal has to be held back.
    void TearDown() override { fs::remove_all(root); }
    fs::path root, content;
};

TEST_P(BadContent, IsRefusedWithExitTwoAndOneLine) {
    const Row& row = GetParam();
    // A failed assertion inside breakIt is recorded but returns only from the function it stands
    // in, so the executable still runs, perhaps on unbroken content. Read the first failure of a
    // row before the ones about exit status.
    row.breakIt(content);
    RunResult r = RunOn(content, row.needsGpu);
    EXPECT_EQ(r.status, 2) << r.err << r.out;
    // Counts newlines rather than text, so the message must end its line, and a newline quoted
    // from the content must be escaped. The PathWithNewline row depends on this: a raw newline in
    // the quoted path would make the count 2.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // rfind with a start position of 0 can match only at the very beginning, which makes it a
    // starts-with test. Any output ahead of the error line on standard error fails it.
    EXPECT_EQ(r.err.rfind(std::string(row.file) + ": " + row.place, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(row.expected), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(row.alsoNamed), std::string::npos) << r.err;
    // Refused before anything plays; shaders compile when they are first drawn.
    if (std::string(row.file).rfind("shaders/", 0) != 0) {
        EXPECT_EQ(r.out.find("Ready"), std::string::npos) << r.out;
    }
}

const fs::path kModel = "models/mannequin.gltf";
const fs::path kScene = "scenes/game.json";

// Adds an embedded buffer, a view and an accessor of `floats` to a glTF document; returns the accessor.
int AddFloatAccessor(json& gltf, const std::vector<float>& floats, const char* type, size_t components = 4) {
    // Takes the floats as they lie in memory, 4 bytes each. glTF buffers are little-endian, so
    // this is right on a little-endian host. Going through bytes also lets a row plant a value
    // JSON has no number for, such as NaN.
    std::string bytes(reinterpret_cast<const char*>(floats.data()), floats.size() * 4);
    static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string enc;
    // Base64: three bytes make 24 bits, cut into four groups of 6 that index the alphabet. At the
    // end of the data the absent bytes count as zero in v.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint8_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) << 8 : 0) |
                     (i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0);
        enc += b64[v >> 18 & 63];
        enc += b64[v >> 12 & 63];
        // Padding tells the decoder how many bytes the last group holds. A lone last byte 0x4D
        // gives the indices 19 and 16 and then two pads, "TQ==", and two last bytes give three
        // characters and one pad.
        enc += i + 1 < bytes.size() ? b64[v >> 6 & 63] : '=';
        enc += i + 2 < bytes.size() ? b64[v & 63] : '=';
    }
    // Buffer, view and accessor are appended in this order because each refers to the one before
    // by its index, which is the array's size less one just after the push. Appending leaves the
    // indices already used in the document valid.
    gltf["buffers"].push_back({{"byteLength", bytes.size()}, {"uri", "data:application/octet-stream;base64," + enc}});
    gltf["bufferViews"].push_back({{"buffer", gltf["buffers"].size() - 1}, {"byteLength", bytes.size()}});
    // 5126 is glTF's code for 32-bit floats. The count is in elements, not floats, so components
    // has to agree with type: 12 floats are 3 elements as VEC4 but 4 as VEC3, which is why the
    // normals pass 3.
    gltf["accessors"].push_back({{"bufferView", gltf["bufferViews"].size() - 1},
                                 {"componentType", 5126},
                                 {"type", type},
                                 {"count", floats.size() / components}});
    return static_cast<int>(gltf["accessors"].size()) - 1;
}

// Edits the first component of the type in depth-first order, wherever it sits in the tree, so a
// row need not know its index. If there is none, the assertion leaves the callback and the file is
// written back with its data unchanged.
void EditComponent(const fs::path& file, const std::string& type, const std::function<void(json&)>& edit) {
    EditJson(file, [&](json& j) {
        auto [c, where] = FindComponent(j, type);
        ASSERT_NE(c, nullptr) << type << " in " << file;
        edit(*c);
    });
}

// The first MeshRenderer of the scene serves as the sample for the path rows. They expect a place
// of "/children/" only, so the node that holds it can move without breaking them.
void SetMaterialPath(const fs::path& content, const std::string& path) {
    EditComponent(content / kScene, "MeshRenderer", [&](json& c) { c["material"] = path; });
}

// Renames `name` all through a shader by a #define after its #version line.
void Rename(const fs::path& shader, const std::string& name, const std::string& to) {
    // GLSL wants #version ahead of everything else, so the #define goes directly below it. The
    // macro replaces whole tokens in the declaration and the uses alike, so the shader still
    // compiles and just the name the renderer looks up is gone.
    Replace(shader, "#version 300 es\n", "#version 300 es\n#define " + name + " " + to + "\n");
}
// How a megabyte value reads in an error: its first 77 characters and "...".
const std::string kCutPath = "found \"" + std::string(77, 'm') + "...\" which does not exist";
// The rows keep c_str() of these strings, so the strings must be defined above kRows, to be
// initialised before it, and must live as long as it does. Index 6 is where the BoxCollider stands
// in templates/player.json.
const std::string kCutFieldPlace = "/components/6/" + std::string(77, 'k') + "...: expected a field of BoxCollider";
const std::string kCutField = "found unknown field \"" + std::string(77, 'k') + "...\"";

// A row must cause exactly one error line, so its edit also mends whatever the break would upset
// next to it. Indices into the content, such as /components/6 or states[2], are tied to the
// shipped files and have to follow when those are reordered.
const Row kRows[] = {
    // glTF: sizes that wrap, counts that ask for gigabytes, files outside the model's folder.
    {"GltfCountNear2To62",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["accessors"][0]["count"] = 1ull << 62; }); }, false,
     "models/mannequin.gltf", "/accessors/0/count", "expected at most"},
    {"GltfCountNear2To32",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["accessors"][1]["count"] = (1ull << 32) + 1; }); }, false,
     "models/mannequin.gltf", "/accessors/1/count", "expected at most"},
    {"GltfCountOfGigabytes",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["accessors"][0]["count"] = 300000000; }); }, false,
     "models/mannequin.gltf", "/accessors/0/count", "expected at most"},
    {"GltfPositionsEmptyWithColours",
     [](auto& c) {
         EditJson(c / kModel, [](json& g) {
             auto& attributes = g["meshes"][0]["primitives"][0]["attributes"];
             // Nothing else in between, so that the colours are read against no positions.
             attributes.erase("NORMAL");
             // The colour accessor is empty as well, so its count agrees with that of the
             // positions. The refusal therefore has to come from the positions being empty, not
             // from two counts that differ.
             g["accessors"].push_back({{"bufferView", 0}, {"componentType", 5126}, {"type", "VEC4"}, {"count", 0}});
             attributes["COLOR_0"] = g["accessors"].size() - 1;
             g["accessors"][0]["count"] = 0;
         });
     },
     false, "models/mannequin.gltf", "/accessors/0/count", "expected at least 1 element, found 0"},
    {"GltfViewOffsetWraps",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["bufferViews"][0]["byteOffset"] = ~0ull; }); }, false,
     "models/mannequin.gltf", "/bufferViews/0", "expected a buffer view inside buffer 0"},
    {"GltfAccessorOffsetWraps",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["accessors"][0]["byteOffset"] = ~0ull - 15; }); }, false,
     "models/mannequin.gltf", "/accessors/0", "inside its buffer view"},
    {"GltfBufferOutsideTheFolder",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["buffers"][0]["uri"] = "../models/mannequin.bin"; }); }, false,
     "models/mannequin.gltf", "/buffers/0/uri", "a relative path beside the model"},
    {"GltfJointIndexNegative",
     [](auto& c) {
         EditJson(c / kModel, [](json& g) {
             // The count is taken from the accessor being replaced, so the new joints still match
             // the vertex count and the negative index is the one thing wrong.
             size_t n = g["accessors"][g["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"].get<int>()]["count"];
             std::vector<float> joints(n * 4, 0.0f);
             // With four joints to a vertex, index 5 is the second joint of the second vertex (5 =
             // 1 * 4 + 1), so a check that looked at the first element alone would miss it.
             joints[5] = -128;
             g["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = AddFloatAccessor(g, joints, "VEC4");
         });
     },
     false, "models/mannequin.gltf", "/meshes/0/primitives/0/attributes/JOINTS_0", "joint indices from 0 to 65535"},
    {"GltfNotANumberInABuffer",
     [](auto& c) {
         EditJson(c / kModel, [](json& g) {
             auto& attributes = g["meshes"][0]["primitives"][0]["attributes"];
             size_t n = g["accessors"][attributes["NORMAL"].get<int>()]["count"];
             std::vector<float> normals(n * 3, 0.0f);
             // Index 7 is the y of the third normal (7 = 2 * 3 + 1). NaN has to travel in the
             // buffer's bytes because JSON has no number for it; nlohmann would write null.
             normals[7] = std::numeric_limits<float>::quiet_NaN();
             attributes["NORMAL"] = AddFloatAccessor(g, normals, "VEC3", 3);
         });
     },
     false, "models/mannequin.gltf", "/accessors/",
     "expected finite numbers for /meshes/0/primitives/0/attributes/NORMAL"},
    {"GltfChannelNodePast32Bits",
     [](auto& c) {
         // 4294967307 is 2^32 + 11, so cut down to 32 bits it would read as node 11 and could pass
         // for an ordinary index. The check has to see the full number.
         EditJson(c / kModel, [](json& g) { g["animations"][0]["channels"][0]["target"]["node"] = 4294967307ull; });
     },
     false, "models/mannequin.gltf", "/animations/0/channels/0/target/node", "within 32 bits"},

    // glTF that tinygltf takes but that would play wrong: each refused where it is broken.
    {"GltfSkinMinusOne", [](auto& c) { EditJson(c / kModel, [](json& g) { g["nodes"][20]["skin"] = -1; }); }, false,
     "models/mannequin.gltf", "/nodes/20/skin", "expected an index of 0 or more, found -1"},
    {"GltfSceneMinusOne", [](auto& c) { EditJson(c / kModel, [](json& g) { g["scene"] = -1; }); }, false,
     "models/mannequin.gltf", "/scene", "expected an index of 0 or more, found -1"},
    {"GltfByteOffsetNotWhole",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["accessors"][0]["byteOffset"] = 1.5; }); }, false,
     "models/mannequin.gltf", "/accessors/0/byteOffset", "expected a whole number, found 1.5"},
    {"GltfBodyWithoutSkin",
     [](auto& c) {
         EditJson(c / kModel, [](json& g) {
             g.erase("skins");
             // The nodes' references go together with the skins. A leftover index into the erased
             // array would be a second mistake, and could be refused in the model before the
             // controller that needs a skinned mesh is blamed.
             for (auto& n : g["nodes"]) n.erase("skin");
         });
     },
     false, "controllers/silhouette.json", "/model", "expected a model with a skinned mesh", "models/mannequin.gltf"},
    {"GltfChannelPathUnknown",
     [](auto& c) {
         EditJson(c / kModel, [](json& g) { g["animations"][0]["channels"][0]["target"]["path"] = "wobble"; });
     },
     false, "models/mannequin.gltf", "/animations/0/channels/0/target/path", "found \"wobble\""},
    {"GltfChannelPathMissing",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["animations"][0]["channels"][0]["target"].erase("path"); }); },
     false, "models/mannequin.gltf", "/animations/0/channels/0/target/path", "found none"},
    {"GltfClipWithoutChannels",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["animations"][2]["channels"] = json::array(); }); }, false,
     "models/mannequin.gltf", "/animations/2/channels", "expected at least one channel"},
    {"GltfJointTwice",
     [](auto& c) { EditJson(c / kModel, [](json& g) { g["skins"][0]["joints"][3] = g["skins"][0]["joints"][2]; }); },
     false, "models/mannequin.gltf", "/skins/0/joints/3", "expected each joint once"},
    {"GltfOutputOfSignedInts",
     [](auto& c) {
         EditJson(c / kModel, [](json& g) {
             g["accessors"][g["animations"][0]["samplers"][0]["output"].get<int>()]["componentType"] = 5124;
         });
     },
     false, "models/mannequin.gltf", "/accessors/", "expected a glTF component type, found 5124"},
    {"GltfOutputOfUnnormalizedShorts",
     [](auto& c) {
         EditJson(c / kModel, [](json& g) {
             // Rotations may be normalized integers; plain ones are no pose.
             for (auto& ch : g["animations"][0]["channels"])
                 if (ch["target"]["path"] == "rotation") {
                     // A channel names a sampler and the sampler names its output accessor, so the
                     // rotation data is reached in two steps. Changing the first rotation channel
                     // found is enough, hence the break.
                     auto& out =
                         g["accessors"][g["animations"][0]["samplers"][ch["sampler"].get<int>()]["output"].get<int>()];
                     out["componentType"] = 5122;
                     break;
                 }
         });
     },
     false, "models/mannequin.gltf", "/accessors/", "expected floats or normalized integers"},
    {"GltfSamplerCountsDisagree",
     [](auto& c) {
         EditJson(c / kModel, [](json& g) {
             auto& out = g["accessors"][g["animations"][0]["samplers"][0]["output"].get<int>()];
             // The sampler's input is left alone, so there is now one key time more than there are
             // values.
             out["count"] = out["count"].get<int>() - 1;
         });
     },
     false, "models/mannequin.gltf", "/animations/0/samplers/0/output", "values for"},

    // Fonts: the glyph reader sees only checked tables.
    {"FontTruncated",
     [](auto& c) { WriteFile(c / "fonts/DejaVuSans.ttf", ReadFile(c / "fonts/DejaVuSans.ttf").substr(0, 5000)); }, true,
     "fonts/DejaVuSans.ttf", "/tables/", "inside the file"},
    {"FontMetricsCorrupted",
     [](auto& c) {
         std::string font = ReadFile(c / "fonts/DejaVuSans-Bold.ttf");
         size_t hhea = TableOffset(font, "hhea");
         // Zero means the table was not found. Going on would overwrite bytes 34 and 35 of the
         // file, in its table directory, and test something else.
         ASSERT_GT(hhea, 0u);
         // The metric count is the last 16-bit field of the 36-byte hhea table, at offset 34. Both
         // bytes are cleared, since either one alone could leave a count above zero.
         font[hhea + 34] = font[hhea + 35] = 0;  // no horizontal metrics
         WriteFile(c / "fonts/DejaVuSans-Bold.ttf", font);
     },
     true, "fonts/DejaVuSans-Bold.ttf", "/hhea/numberOfHMetrics", "expected 1 to"},

    // Sounds: a WAV header is read only as far as the file's own bytes go.
    {"SoundMissing", [](auto& c) { fs::remove(c / "sounds/pass.wav"); }, false, "scenes/game.json",
     "/children/0/components/1/pass/clip", "expected a sound file, found \"sounds/pass.wav\" which does not exist"},
    {"SoundNotAWav", [](auto& c) { WriteFile(c / "sounds/tap.wav", "ID3 not a wave at all"); }, false, "sounds/tap.wav",
     "/", "expected a WAV file", "scenes/game.json"},
    {"SoundStereo",
     [](auto& c) {
         // The same samples read as pairs: a stereo file, well formed.
         engine::WavData wav;
         std::string error;
         ASSERT_TRUE(engine::ParseWav(ReadFile(c / "sounds/crash.wav"), wav, error)) << error;
         // A stereo frame takes two samples, so an odd last one is dropped: 1001 / 2 * 2 is 1000.
         // Otherwise the file could be refused for half a frame instead of for its channels.
         wav.samples.resize(wav.samples.size() / 2 * 2);
         WriteFile(c / "sounds/crash.wav", engine::EncodeWav(wav.samples, 2, wav.sampleRate));
     },
     false, "sounds/crash.wav", "/", "expected a mono sound, found 2 channels", "scenes/game.json"},
    {"SoundEightBit",
     [](auto& c) {
         std::string w = ReadFile(c / "sounds/finish.wav");
         // These offsets belong to the plain 44-byte WAV header: bits per sample at 34, bytes per
         // frame at 32. Both change together, so the header stays consistent for 8-bit mono and
         // the sample width is what gets refused.
         w[34] = 8, w[32] = 1;
         WriteFile(c / "sounds/finish.wav", w);
     },
     false, "sounds/finish.wav", "/", "expected 16-bit samples, found 8-bit"},
    {"SoundSizeOverflows",
     [](auto& c) {
         std::string w = ReadFile(c / "sounds/result.wav");
         // The data size is a little-endian number at bytes 40 to 43, here 4294967295. Added to
         // the data's start at 44 in 32 bits it would wrap to 43, which looks as if it were inside
         // the file.
         w[40] = w[41] = w[42] = w[43] = '\xff';  // a data chunk of 4 GiB
         WriteFile(c / "sounds/result.wav", w);
     },
     false, "sounds/result.wav", "/", "expected the \"data\" chunk within the file"},
    {"SoundDataPastTheEnd",
     [](auto& c) {
         std::string w = ReadFile(c / "sounds/mate_won.wav");
         w.resize(w.size() / 2);
         // The RIFF size at byte 4 is the file's length less 8, and is set to match the shortened
         // file so that just the data chunk claims too much. A file cut to 5000 bytes gets 4992,
         // stored as 0x80 0x13. Two bytes are written, so the value must stay below 65536.
         w[4] = static_cast<char>((w.size() - 8) & 0xff), w[5] = static_cast<char>((w.size() - 8) >> 8),
         w[6] = w[7] = 0;
         WriteFile(c / "sounds/mate_won.wav", w);
     },
     false, "sounds/mate_won.wav", "/", "expected the \"data\" chunk within the file"},
    {"SoundZeroChannels",
     [](auto& c) {
         std::string w = ReadFile(c / "sounds/wall_stop.wav");
         // The channel count is a 16-bit number at byte 22. Zero matters because a frame size
         // worked out from it would be zero too, and so no use as a divisor.
         w[22] = w[23] = 0;
         WriteFile(c / "sounds/wall_stop.wav", w);
     },
     false, "sounds/wall_stop.wav", "/", "expected one channel or more, found 0"},
    {"SoundCueLouderThanFull",
     [](auto& c) { EditComponent(c / kScene, "GameSounds", [](json& g) { g["finish"]["volume"] = 1.5; }); }, false,
     "scenes/game.json", "/children/0/components/1/finish/volume", "expected a volume from 0 to 1"},

    // JSON nesting: refused before any recursion.
    {"JsonNestedTooDeep", [](auto& c) { WriteFile(c / kScene, std::string(300, '[') + std::string(300, ']')); }, false,
     "scenes/game.json", "line 1, column 257", "nested at most 256 deep"},
    {"NodeTreeTooDeep",
     [](auto& c) {
         EditJson(c / kScene, [](json& j) {
             json node = {{"name", "Leaf"}};
             // Each turn adds two levels, a node object and its children array. After 200 turns
             // the leaf lies 400 levels below the outermost new node, which is itself at level 3
             // of the scene, so at 403, well past 256.
             for (int i = 0; i < 200; ++i) node = {{"name", "N"}, {"children", json::array({node})}};
             j["children"].push_back(node);
         });
     },
     false, "scenes/game.json", "line ", "nested at most 256 deep"},

    // Numbers out of their type's range, and negative counts and durations.
    {"IntegerPastItsType",
     [](auto& c) {
         // 2^32 cut down to 32 bits is 0, which the field would accept as a count, so the range
         // has to be checked before the number is narrowed.
         EditComponent(c / "effects/dust_smoke.json", "ParticleSystem", [](json& p) { p["burstCount"] = 1ull << 32; });
     },
     false, "effects/dust_smoke.json", "", "expected an integer from -2147483648 to 2147483647"},
    {"IntegerGivenAHugeFloat",
     [](auto& c) {
         EditComponent(c / "effects/dust_smoke.json", "ParticleSystem", [](json& p) { p["burstCount"] = 1e300; });
     },
     false, "effects/dust_smoke.json", "", "expected an integer"},
    {"FloatPastItsType", [](auto& c) { EditComponent(c / kScene, "Light", [](json& l) { l["intensity"] = 1e300; }); },
     false, "scenes/game.json", "/children/", "within the range of a float"},
    {"NumberPastAnyType", [](auto& c) { Replace(c / kScene, "\"name\"", "\"x\": 1e400, \"name\""); }, false,
     "scenes/game.json", "/", "number overflow"},
    {"NegativeCount",
     [](auto& c) {
         // A perfectly good int, so the type's range lets it through and the field's own lower
         // limit must catch it. A count may be 0, whereas the duration in the next row must be
         // above 0.
         EditComponent(c / "effects/dust_smoke.json", "ParticleSystem", [](json& p) { p["burstCount"] = -5; });
     },
     false, "effects/dust_smoke.json", "", "expected a number at least 0"},
    {"NegativeDuration",
     [](auto& c) {
         EditComponent(c / "effects/dust_smoke.json", "ParticleSystem", [](json& p) { p["duration"] = -1; });
     },
     false, "effects/dust_smoke.json", "", "expected a number above 0"},

    // Values the game cannot play.
    {"NegativeScrollSpeed",
     [](auto& c) { EditJson(c / "levels/level0.json", [](json& l) { l["components"][0]["_scrollSpeed"] = -8; }); },
     false, "levels/level0.json", "/components/0/_scrollSpeed", "expected a number above 0"},
    {"CourseSkipsWalls",
     [](auto& c) { EditJson(c / "levels/level2.json", [](json& l) { l["components"][0]["_scrollSpeed"] = 400; }); },
     false, "levels/level2.json", "/components/0/_scrollSpeed", "expected a number at most"},
    {"PlayerColliderPastTheCourse",
     [](auto& c) {
         // 1e26 fits in a float, whose largest value is about 3.4e38, so the float range check
         // does not catch it and the limit of 1000 has to. The other two coordinates are ordinary,
         // so the place ends in /0.
         EditComponent(c / "templates/player.json", "BoxCollider", [](json& b) { b["center"] = {1e26, 0.9, 0}; });
     },
     false, "templates/player.json", "/components/6/center/0", "expected a number from -1000 to 1000"},
    {"NodeFarPastTheCourse",
     [](auto& c) { EditJson(c / "levels/level1.json", [](json& l) { l["children"][1]["position"][0] = -5000; }); },
     false, "levels/level1.json", "/children/1/position/0", "expected a number from -1000 to 1000"},
    {"NoCompositionRoot",
     [](auto& c) {
         EditJson(c / kScene, [](json& j) {
             auto& ch = j["children"];
             for (size_t i = 0; i < ch.size(); ++i)
                 if (ch[i].value("name", "") == "GameLifetimeScope") ch.erase(i);
         });
     },
     false, "scenes/game.json", "/", "expected one GameLifetimeScope"},
    {"EmptyScene", [](auto& c) { WriteFile(c / kScene, "{}"); }, false, "scenes/game.json", "/",
     "expected one GameLifetimeScope"},
    {"TemplateWithoutTheComponentItsUseNeeds",
     [](auto& c) {
         EditComponent(c / kScene, "LevelPool", [](json& p) { p["levelPrefabs"][1] = "templates/finish.json"; });
     },
     false, "scenes/game.json", "/children/", "expected a template with a LevelPrefab component on its root"},
    {"ReferenceOfTheWrongKind",
     [](auto& c) {
         EditComponent(c / kScene, "VirtualCameraSwitcher", [](json& s) { s["finishCamera"] = "@cameraTarget"; });
     },
     false, "scenes/game.json", "/children/", "expected a reference to a node with a VirtualCamera component"},

    // Paths: one refusal for every field that names a file.
    {"PathWithNul", [](auto& c) { SetMaterialPath(c, std::string("materials/ground.json\0.png", 26)); }, false,
     "scenes/game.json", "/children/", "\\0.png"},
    {"PathWithNewline", [](auto& c) { SetMaterialPath(c, "materials/ground.json\nmaterials/road.json"); }, false,
     "scenes/game.json", "/children/", "\\n"},
    {"PathUpAndOut", [](auto& c) { SetMaterialPath(c, "../content/materials/ground.json"); }, false, "scenes/game.json",
     "/children/", "expected a relative material path inside the content directory"},
    {"PathAbsolute", [](auto& c) { SetMaterialPath(c, "/etc/passwd"); }, false, "scenes/game.json", "/children/",
     "expected a relative material path inside the content directory"},
    {"TemplatePathUpAndOut",
     [](auto& c) {
         EditComponent(c / kScene, "LevelPool", [](json& p) { p["levelPrefabs"][0] = "../levels/level0.json"; });
     },
     false, "scenes/game.json", "/children/",
     "expected a template file, found \"../levels/level0.json\" which does not exist"},

    // Shaders: the file that fails, at the compiler's line.
    {"FragmentShaderDoesNotCompile",
     [](auto& c) { Replace(c / "shaders/toon.frag", "void main", "nonsense;\nvoid main"); }, true, "shaders/toon.frag",
     "line ", "expected GLSL ES 3.00 source that compiles"},
    {"VertexShaderDoesNotCompile",
     [](auto& c) { Replace(c / "shaders/toon.vert", "void main", "nonsense;\nvoid main"); }, true, "shaders/toon.vert",
     "line ", "expected GLSL ES 3.00 source that compiles"},

    // Across files, before anything is built: both files named.
    {"RagdollBoneTheModelLacks",
     [](auto& c) { EditJson(c / "models/mannequin.ragdoll.json", [](json& r) { r["bodies"][0]["bone"] = "Pelvis"; }); },
     false, "templates/player_model.json", "/components/", "expected bones of models/mannequin.gltf",
     "models/mannequin.ragdoll.json"},
    {"ControllerOfAnotherModel",
     [](auto& c) {
         // The copy sits in the same folder, so the buffer it names beside itself is still found
         // and the model loads. It differs from the original by path alone, which shows that
         // models are matched by their path and not by their contents.
         fs::copy_file(c / kModel, c / "models/other.gltf");
         EditJson(c / "controllers/player.json", [](json& j) { j["model"] = "models/other.gltf"; });
     },
     false, "templates/player_model.json", "/components/", "expected a controller of models/mannequin.gltf",
     "models/other.gltf"},

    // What the game plays by name, not by clip: the template of the figure that plays it, and the controller.
    {"ControllerWithoutAStateThePlayerPlays",
     [](auto& c) {
         EditJson(c / "controllers/player.json", [](json& j) { j["layers"][0]["states"][2]["name"] = "Samba"; });
     },
     false, "templates/player_model.json", "/components/0/controller",
     "expected a controller with a state \"Dance\" on its first layer that the player plays",
     "controllers/player.json"},
    {"ControllerWithoutTheStateMatesPlay",
     [](auto& c) {
         EditJson(c / "controllers/mate.json", [](json& j) {
             j["layers"][0]["states"][0]["name"] = "Stroll";
             // The default has to follow the renamed state. Left as it was, it would name a state
             // the layer no longer has, and the controller file itself would be refused first, as
             // in ControllerStateNearMiss.
             j["layers"][0]["defaultState"] = "Stroll";
         });
     },
     false, "templates/mate_model.json", "/components/0/controller",
     "expected a controller with a state \"Walk\" on its first layer that a mate plays", "controllers/mate.json"},
    {"ControllerWithoutTheFlutterLayer",
     [](auto& c) { EditJson(c / "controllers/follower.json", [](json& j) { j["layers"].erase(1); }); }, false,
     "templates/follower_model.json", "/components/0/controller",
     "expected a controller with 2 layers that a follower plays", "controllers/follower.json"},
    {"ControllerWithoutAParameterThePlayerSets",
     [](auto& c) { EditJson(c / "controllers/player.json", [](json& j) { j["parameters"].erase(3); }); }, false,
     "templates/player_model.json", "/components/0/controller",
     "expected a controller with a float parameter \"randomizer\" that the player plays", "controllers/player.json"},
    {"ControllerParameterOfAnotherType",
     [](auto& c) {
         EditJson(c / "controllers/player.json", [](json& j) {
             // The name stays and the type changes, so a lookup by name succeeds and the
             // comparison of types has to refuse it.
             j["parameters"][0] = {{"name", "run"}, {"type", "float"}};
         });
     },
     false, "templates/player_model.json", "/components/0/controller",
     "expected a controller with a bool parameter \"run\" that the player plays, found controllers/player.json where "
     "it is of another type"},

    // What the renderer sets, renamed by a #define: declared and used under a name nothing sets.
    {"ShaderWithoutTheProjection", [](auto& c) { Rename(c / "shaders/toon.vert", "u_ViewProj", "ViewProj"); }, true,
     "shaders/toon.vert", "/", "expected a vertex stage that declares and uses uniform mat4 u_ViewProj"},
    {"SkinningShaderWithoutTheJoints", [](auto& c) { Rename(c / "shaders/toon.vert", "u_Joints", "Bones"); }, true,
     "shaders/toon.vert", "/", "expected a skinning vertex stage that declares and uses uniform vec4 u_Joints[192]"},
    {"SkinningShaderWithoutItsSwitch", [](auto& c) { Rename(c / "shaders/unlit.vert", "u_Skinned", "Skinned"); }, true,
     "shaders/unlit.vert", "/", "expected a skinning vertex stage that declares and uses uniform int u_Skinned"},
    {"LitShaderWithoutTheAmbient", [](auto& c) { Rename(c / "shaders/toon.frag", "u_Ambient", "Ambient"); }, true,
     "shaders/toon.frag", "/", "expected a lit shader that declares and uses uniform vec3 u_Ambient"},
    {"ShaderWithoutTheMaterialColour", [](auto& c) { Rename(c / "shaders/flat.vert", "_Color", "Tint"); }, true,
     "shaders/flat.vert", "/", "expected a shader that declares and uses uniform vec4 _Color"},
    {"ShaderWithAUniformNothingSets",
     [](auto& c) {
         Replace(c / "shaders/panel.vert", "void main", "uniform mat4 u_Wobble;\nvoid main");
         // Declaring the uniform is not enough: GLSL compilers drop one that does not affect the
         // result, and the program would then not report it. Multiplying it into the position
         // keeps it active.
         Replace(c / "shaders/panel.vert", "gl_Position = ", "gl_Position = u_Wobble * ");
     },
     true, "shaders/panel.vert", "/", "found \"u_Wobble\" which it never sets"},

    // A ragdoll that would not hold together or was made for another figure.
    {"RagdollWithoutJoints",
     [](auto& c) { EditJson(c / "models/mannequin.ragdoll.json", [](json& r) { r.erase("joints"); }); }, false,
     "models/mannequin.ragdoll.json", "/", "expected \"joints\" between the"},
    {"RagdollWithABodyNoJointHolds",
     [](auto& c) {
         EditJson(c / "models/mannequin.ragdoll.json", [](json& r) {
             auto& joints = r["joints"];
             // Runs from the back because erasing moves the later joints down by one, which would
             // make a forward loop skip an entry. The test comes before the decrement, so three
             // joints are visited as 2, 1, 0 and an empty array not at all.
             for (size_t i = joints.size(); i-- > 0;)
                 if (joints[i]["child"] == "Head") joints.erase(i);
         });
     },
     false, "models/mannequin.ragdoll.json", "/joints", "found \"Head\" held by none"},
    {"RagdollMadeForAnotherModel",
     [](auto& c) {
         fs::copy_file(c / kModel, c / "models/other.gltf");
         EditJson(c / "models/mannequin.ragdoll.json", [](json& r) { r["model"] = "models/other.gltf"; });
     },
     false, "models/mannequin.ragdoll.json", "/model",
     "expected models/mannequin.gltf, the model beside it, found \"models/other.gltf\""},
    // Numbers that loaders read from their own files: one rule for all of them.
    {"MaterialColourPastWhite",
     [](auto& c) { EditJson(c / "materials/ground.json", [](json& m) { m["properties"]["_Color"][1] = 2; }); }, false,
     "materials/ground.json", "/properties/_Color/1", "expected a number from 0 to 1, found the number 2"},
    {"MaterialColourThatIsAFlag",
     [](auto& c) { EditJson(c / "materials/ground.json", [](json& m) { m["properties"]["_Color"] = true; }); }, false,
     "materials/ground.json", "/properties/_Color",
     "expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\", found true"},
    {"MaterialColourBelowBlack",
     [](auto& c) { EditJson(c / "materials/ground.json", [](json& m) { m["properties"]["_Color"][3] = -0.5; }); },
     false, "materials/ground.json", "/properties/_Color/3", "expected a number from 0 to 1, found the number -0.5"},
    {"MaterialNumberPastAFloat",
     [](auto& c) { EditJson(c / "materials/panel.json", [](json& m) { m["properties"]["_Alpha"] = 1e39; }); }, false,
     "materials/panel.json", "/properties/_Alpha", "expected a number within the range of a float"},
    {"MaterialIntegerPastAnInt",
     [](auto& c) { EditJson(c / "materials/panel.json", [](json& m) { m["properties"]["_Outline"] = 1ll << 40; }); },
     false, "materials/panel.json", "/properties/_Outline", "expected a number from -2147483648 to 2147483647"},
    {"ControllerLayerWeightPastOne",
     [](auto& c) { EditJson(c / "controllers/player.json", [](json& j) { j["layers"][1]["weight"] = 1e26; }); }, false,
     "controllers/player.json", "/layers/1/weight", "expected a number from 0 to 1"},
    {"ControllerLayerWeightNegative",
     [](auto& c) { EditJson(c / "controllers/player.json", [](json& j) { j["layers"][1]["weight"] = -1; }); }, false,
     "controllers/player.json", "/layers/1/weight", "expected a number from 0 to 1, found the number -1"},
    {"RagdollCentrePastTheCourse",
     [](auto& c) {
         EditJson(c / "models/mannequin.ragdoll.json", [](json& r) { r["bodies"][0]["center"][0] = 1e26; });
     },
     false, "models/mannequin.ragdoll.json", "/bodies/0/center/0", "expected a number from -1000 to 1000"},
    {"RagdollSizePastTheCourse",
     [](auto& c) { EditJson(c / "models/mannequin.ragdoll.json", [](json& r) { r["bodies"][0]["mass"] = 1e30; }); },
     false, "models/mannequin.ragdoll.json", "/bodies/0/mass", "expected a number above 0 and at most 1000"},
    {"SphereColliderPastTheCourse",
     [](auto& c) {
         EditJson(c / "templates/player.json", [](json& p) {
             // The template's own components end at index 6, so the one appended becomes
             // /components/7, the index the expected place holds.
             p["components"].push_back({{"type", "SphereCollider"}, {"radius", 5000}});
         });
     },
     false, "templates/player.json", "/components/7/radius", "expected a number at most 1000"},
    {"CapsuleColliderHeightNegative",
     [](auto& c) {
         EditJson(c / "templates/player.json", [](json& p) {
             p["components"].push_back({{"type", "CapsuleCollider"}, {"height", -2}});
         });
     },
     false, "templates/player.json", "/components/7/height", "expected a number at least 0"},

    // A huge value is quoted in part: the line stays short.
    {"MegabytePath", [](auto& c) { SetMaterialPath(c, std::string(1 << 20, 'm')); }, false, "scenes/game.json",
     "/children/", kCutPath.c_str()},
    {"MegabyteFieldName",
     [](auto& c) {
         // 1 << 20 is 1048576 characters. As a field name it turns up in both the place and the
         // message, so both have to be shortened, which is what kCutFieldPlace and kCutField
         // check.
         EditComponent(c / "templates/player.json", "BoxCollider", [](json& b) { b[std::string(1 << 20, 'k')] = 1; });
     },
     false, "templates/player.json", kCutFieldPlace.c_str(), kCutField.c_str()},

    // A name that is not found names the nearest that is.
    {"RagdollBoneNearMiss",
     [](auto& c) { EditJson(c / "models/mannequin.ragdoll.json", [](json& r) { r["bodies"][0]["bone"] = "hips"; }); },
     false, "templates/player_model.json", "/components/", "found bone \"hips\"", "(did you mean \"Hips\"?)"},
    {"ControllerClipNearMiss",
     [](auto& c) {
         EditJson(c / "controllers/player.json", [](json& j) { j["layers"][0]["states"][1]["clip"] = "run"; });
     },
     false, "controllers/player.json", "/layers/0/states/1/clip", "found \"run\" (did you mean \"Run\"?)"},
    {"ControllerStateNearMiss",
     [](auto& c) {
         EditJson(c / "controllers/player.json", [](json& j) { j["layers"][0]["defaultState"] = "MusclePoze"; });
     },
     false, "controllers/player.json", "/layers/0/defaultState", "found \"MusclePoze\" (did you mean \"MusclePose\"?)"},
    {"ComponentTypeNearMiss",
     [](auto& c) {
         EditComponent(c / "templates/player.json", "BoxCollider", [](json& b) { b["type"] = "BoxColider"; });
     },
     false, "templates/player.json", "/components/6/type", "(did you mean \"BoxCollider\"?)"},
    {"FieldNameNearMiss",
     [](auto& c) {
         EditComponent(c / "templates/player.json", "BoxCollider", [](json& b) {
             // The value is copied before the old key is erased, so the misspelt field still holds
             // a valid centre and its name is the only thing to complain about.
             b["centre"] = b["center"];
             b.erase("center");
         });
     },
     false, "templates/player.json", "/components/6/centre", "(did you mean \"center\"?)"},
    {"TemplatePathNearMiss",
     [](auto& c) {
         EditComponent(c / kScene, "LevelPool", [](json& p) { p["levelPrefabs"][0] = "levels/Level0.json"; });
     },
     false, "scenes/game.json", "/children/", "(did you mean \"levels/level0.json\"?)"},
    {"AssetPathNearMiss", [](auto& c) { SetMaterialPath(c, "materials/grund.json"); }, false, "scenes/game.json",
     "/children/", "which does not exist (did you mean \"materials/ground.json\"?)"},

    // A reference to a file of another kind blames the file that holds it, not its innocent target.
    {"ControllerNamingASceneAsItsModel",
     [](auto& c) { EditJson(c / "controllers/shadow.json", [](json& j) { j["model"] = "scenes/game.json"; }); }, false,
     "controllers/shadow.json", "/model",
     "expected a model file, found \"scenes/game.json\" which does not end in .gltf or .glb"},
    {"AnimatorNamingAMaterialAsItsController",
     [](auto& c) {
         // The target exists and is valid JSON, so neither a check for the file nor the parser
         // refuses it. It is told apart by having none of the keys a controller has.
         EditComponent(c / "templates/player_model.json", "Animator",
                       [](json& a) { a["controller"] = "materials/ground.json"; });
     },
     false, "templates/player_model.json", "/components/0/controller",
     "expected a controller file, found \"materials/ground.json\" which holds none of a controller's keys"},
    {"RendererNamingAControllerAsItsMaterial", [](auto& c) { SetMaterialPath(c, "controllers/player.json"); }, false,
     "scenes/game.json", "/children/",
     "expected a material file, found \"controllers/player.json\" which holds none of a material's keys"},

    // Files a model reads are named from the content folder, as content names them.
    {"GltfBufferShorterThanItSays", [](auto& c) { fs::resize_file(c / "models/mannequin.bin", 100); }, false,
     "models/mannequin.gltf", "/", "(File size mismatch : models/mannequin.bin, requestedBytes"},
};

// ValuesIn copies the rows into the generator. The function at the end names each test after its
// row instead of its number, so a failure reads as .../SoundStereo and one kind can be picked out
// with a filter.
INSTANTIATE_TEST_SUITE_P(Kinds, BadContent, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// An optional field naming what the model lacks plays on, with one warning naming the file and the field.
TEST(MistakenContent, RibMuscleTheModelLacksIsOneWarning) {
    auto root = fs::temp_directory_path() / ("poseway-rib-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    auto content = root / "content";
    fs::copy(POSEWAY_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    // The quotes are part of the search, so a longer name that merely starts with RibMuscle.L is
    // not hit by mistake.
    Replace(content / "templates/player_model.json", "\"RibMuscle.L\"", "\"RibMuscle.Left\"");
    RunResult r = RunOn(content, false);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    const std::string warning =
        "templates/player_model.json: /components/3/ribMuscleNames: expected nodes of "
        "models/mannequin.gltf, the model beside it, found \"RibMuscle.Left\" which it lacks (did you mean "
        "\"RibMuscle.L\"?)\n";
    // Warnings go to standard output, unlike refusals, and this one must be the first thing
    // printed there. The text is compared in full, up to its newline.
    EXPECT_EQ(r.out.rfind(warning, 0), 0u) << r.out;
    // Searching from just past the first warning finds a repeat of it, for instance one per figure
    // built from the template.
    EXPECT_EQ(r.out.find("ribMuscleNames", warning.size()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ready"), std::string::npos) << r.out;
    fs::remove_all(root);
}

// A figure the course is not built for plays on, with one warning naming its model and the height
// found, which grows with the model: scaled at the skeleton's root, as a model exported in other
// units would be, thrice and half as tall.
TEST(MistakenContent, FigureOfAnotherSizeIsOneWarning) {
    const std::string head =
        "models/mannequin.gltf: /: expected a figure 1.2 to 2.4 m tall in its rest pose, "
        "as the course is built for, found ";
    std::vector<double> found;
    for (float scale : {3.0f, 0.5f}) {
        auto root = fs::temp_directory_path() / ("poseway-size-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        auto content = root / "content";
        fs::copy(POSEWAY_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
        EditJson(content / kModel, [scale](json& g) {
            // The first root node of the first scene carries the scale, and everything below
            // inherits it, so the whole skeleton grows or shrinks and no vertex data has to
            // change.
            g["nodes"][g["scenes"][0]["nodes"][0].get<int>()]["scale"] = {scale, scale, scale};
        });
        RunResult r = RunOn(content, false);
        // Removed before the checks because the ASSERT_EQ below leaves the test on failure and
        // would skip a removal placed after it. The second round also needs the name free, as both
        // use the same folder.
        fs::remove_all(root);
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        // Fatal, unlike the checks around it, because the number read below is expected straight
        // after this text; without it std::stod would be given something else and could throw.
        ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("m tall in its rest pose", head.size()), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Ready"), std::string::npos) << r.out;
        // std::stod reads the number and stops at the text after it. Dividing by the scale gives
        // back the unscaled height: a figure of 1.8 m would be reported as 5.4 and as 0.9, and
        // both come back to 1.8.
        found.push_back(std::stod(r.out.substr(head.size())) / scale);
    }
    // Both entries exist here, since a failed ASSERT_EQ would have left the test earlier. The
    // tolerance of 1 cm leaves room for rounding in the printed heights, which dividing by 0.5
    // doubles.
    EXPECT_NEAR(found[0], found[1], 0.01) << "the height found is the model's, as scaled";
}

// Mistakes in independent files and fields are told together, one line each and
// at most 20, before anything plays.
struct ManyMistakes {
    const char* name;
    std::function<void(const fs::path& content)> breakIt;
    // Prefixes of the lines, as with file and place in Row. Order counts: it is the order in which
    // the executable tells the mistakes, not the order in which breakIt makes them.
    std::vector<std::string> starts;  // of the lines told, in order
    const char* last;                 // the line after the 20th, or ""
    bool needsGpu = false;            // fonts are read only by the real renderer
};

// Has no set-up of its own; the test makes and removes its copy itself. It exists as a type of its
// own because the value-parameterised test needs a fixture for ManyMistakes.
class MistakenContentCopy : public ::testing::TestWithParam<ManyMistakes> {};

TEST_P(MistakenContentCopy, TellsEveryMistakeBeforePlay) {
    const auto& c = GetParam();
    auto root = fs::temp_directory_path() / ("poseway-many-" + std::to_string(::getpid()) + c.name);
    fs::remove_all(root);
    fs::create_directories(root);
    auto content = root / "content";
    fs::copy(POSEWAY_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    c.breakIt(content);
    RunResult r = RunOn(content, c.needsGpu);
    EXPECT_EQ(r.status, 2) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Fatal because the loop below indexes lines by the size of starts and would read past the end
    // if too few lines were told. A summary line, where one is expected, adds one to the count.
    ASSERT_EQ(lines.size(), c.starts.size() + (*c.last ? 1 : 0)) << r.err;
    for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(lines[i].rfind(c.starts[i], 0), 0u) << lines[i];
    if (*c.last) {
        // The summary is compared whole and not as a prefix, so the number of errors it counts has
        // to be right too.
        EXPECT_EQ(lines.back(), c.last);
    }
    EXPECT_EQ(r.out.find("Ready"), std::string::npos) << r.out;
    fs::remove_all(root);
}

// "x00", "x01", ...: in order as the file's keys are read.
std::string UnknownKey(int i) { return std::string("x") + char('0' + i / 10) + char('0' + i % 10); }

std::vector<std::string> UnknownColliderFields(int n) {
    std::vector<std::string> out;
    // Builds the expected lines from the same keys that AddUnknownColliderFields inserts, so the
    // two have to keep using UnknownKey. Two digits limit n to 100.
    for (int i = 0; i < n; ++i)
        out.push_back("templates/player.json: /components/6/" + UnknownKey(i) + ": expected a field of BoxCollider");
    return out;
}

void AddUnknownColliderFields(const fs::path& content, int n) {
    EditComponent(content / "templates/player.json", "BoxCollider", [n](json& b) {
        // The two-digit keys make alphabetical order the same as numeric order in the written
        // file. Without the padding "x10" would come before "x2", and the first twenty errors
        // would not be numbers 0 to 19.
        for (int i = 0; i < n; ++i) b[UnknownKey(i)] = i;
    });
}

// The case of 25 fields is the one that passes the limit: the first 20 are told in key order and
// the 21st line says that 25 - 20 = 5 more are not shown. The others stay below it and expect no
// summary.
INSTANTIATE_TEST_SUITE_P(
    Cases, MistakenContentCopy,
    ::testing::Values(
        ManyMistakes{"ThreeFiles",
                     [](const fs::path& c) {
                         EditJson(c / "materials/ground.json", [](json& m) { m["properties"]["_Color"][1] = 2; });
                         // The controller is broken second but told last, after the level, which
                         // shows that the lines follow the executable's own order of reading.
                         EditJson(c / "controllers/player.json", [](json& j) { j["layers"][1]["weight"] = -1; });
                         EditJson(c / "levels/level1.json", [](json& l) { l["children"][1]["position"][0] = -5000; });
                     },
                     {"materials/ground.json: /properties/_Color/1", "levels/level1.json: /children/1/position/0",
                      "controllers/player.json: /layers/1/weight"},
                     ""},
        ManyMistakes{"TwentyFiveFields", [](const fs::path& c) { AddUnknownColliderFields(c, 25); },
                     UnknownColliderFields(20), "(5 more errors not shown)"},
        ManyMistakes{
            "AFontAndAMaterial",
            [](const fs::path& c) {
                // A single byte is too short to hold even the font's table directory, so the
                // refusal is for the file as a whole, at "/". The material's mistake must still be
                // told after it, which shows that a font failure does not end the reading.
                WriteFile(c / "fonts/DejaVuSans-Bold.ttf", "x");
                EditJson(c / "materials/ground.json", [](json& m) { m["properties"]["_Color"][1] = 2; });
            },
            {"fonts/DejaVuSans-Bold.ttf: /: expected a TrueType font", "materials/ground.json: /properties/_Color/1"},
            "",
            true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace bad_content

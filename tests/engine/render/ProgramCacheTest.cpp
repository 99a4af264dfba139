// Program binaries kept in the user's cache: given back for the same sources
// and driver, refused when anything differs or the entry is damaged, and a
// renderer draws the same picture whether its programs come from source, from
// the cache or from source again after a broken entry.
#include "tests/engine/render/RenderFixture.h"

#include "engine/render/ProgramCache.h"

#include <GLES3/gl3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace engine;
using namespace render_test;

namespace {

namespace fs = std::filesystem;

const std::string kVertex =
    "#version 300 es\nlayout(location = 0) in vec2 a_Position;\nvoid main() { gl_Position = vec4(a_Position, 0, 1); "
    "}\n";
const std::string kFragment =
    "#version 300 es\nprecision highp float;\nuniform vec4 u_Color;\nout vec4 o_Color;\n"
    "void main() { o_Color = u_Color; }\n";

// Returns a program the caller must delete. A failed link is recorded as a test failure but the id
// still comes back, so the calling test goes on.
GLuint LinkFromSource(const std::string& vs, const std::string& fs) {
    GLuint id = glCreateProgram();
    // The hint has to be set before the link: it takes effect at the next glLinkProgram, and it
    // asks the driver to keep a binary that can be fetched afterwards.
    glProgramParameteri(id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    for (auto [stage, src] : {std::pair{GL_VERTEX_SHADER, &vs}, std::pair{GL_FRAGMENT_SHADER, &fs}}) {
        GLuint s = glCreateShader(stage);
        const char* text = src->c_str();
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        glAttachShader(id, s);
        // Deleting an attached shader only marks it; GL frees it when the program goes, so the
        // caller has one object to look after.
        glDeleteShader(s);
    }
    glLinkProgram(id);
    GLint ok = 0;
    // A shader that did not compile also makes the link fail, so this one status covers both
    // stages.
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    return id;
}

// The centre of the screen after a full-screen triangle drawn with `program` in `color`.
Pixel DrawWith(GLuint program, glm::vec4 color, int width, int height) {
    // The long edge runs from (3, -1) to (-1, 3), along x + y = 2, and so passes through the
    // corner (1, 1): one triangle covers the whole -1 to 1 square.
    const float triangle[] = {-1, -1, 3, -1, -1, 3};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Target, viewport, depth test and blending are set here rather than assumed, so values left
    // by earlier drawing do not reach the pixel that is read.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "u_Color"), color.x, color.y, color.z, color.w);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    uint8_t p[4] = {0, 0, 0, 0};
    // With the fixture's 64 by 96 screen this is pixel (32, 48).
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    return {p[0], p[1], p[2], p[3]};
}

std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Clears what an earlier run left under the same name, since a leftover entry would break the
// checks that start from an empty cache. Each test needs its own name.
fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST_F(RenderFixture, ProgramCacheGivesBackWhatItKeptAndRefusesAnyOtherOrDamagedEntry) {
    fs::path dir = FreshDir("program-cache");
    ProgramCache cache("driver A", dir.string());
    // Zero stands for a miss; GL does not give that number to a program.
    EXPECT_EQ(cache.Load(kVertex, kFragment), 0u);  // nothing kept yet

    GLuint linked = LinkFromSource(kVertex, kFragment);
    cache.Store(linked, kVertex, kFragment);
    // The source-built program goes before the load, so the picture below comes from the program
    // that Load returned.
    glDeleteProgram(linked);
    fs::path entry = cache.PathOf(kVertex, kFragment);
    ASSERT_TRUE(fs::exists(entry));
    GLuint loaded = cache.Load(kVertex, kFragment);
    ASSERT_NE(loaded, 0u);
    Pixel p = DrawWith(loaded, {1, 0.5f, 0, 1}, kWidth, kHeight);
    EXPECT_EQ(p.r, 255);
    // Half of 255 is 127.5, which may round either way.
    EXPECT_NEAR(p.g, 128, 1);
    EXPECT_EQ(p.b, 0);
    glDeleteProgram(loaded);

    // Other sources or another driver never read this entry.
    EXPECT_EQ(ProgramCache("driver B", dir.string()).Load(kVertex, kFragment), 0u);
    // The added newline and space change nothing in what the shaders compute, so these misses show
    // that the text itself is compared and that either source alone is enough to differ.
    EXPECT_EQ(cache.Load(kVertex, kFragment + "\n"), 0u);
    EXPECT_EQ(cache.Load(kVertex + " ", kFragment), 0u);

    const std::vector<char> kept = ReadAll(entry);
    // The damages cover a wrong length both ways, changed bytes at both ends and no bytes at all.
    // Several of them touch the first or last byte and so need a non-empty entry, which the load
    // above has shown. Inverting the last byte changes it whatever its value was.
    const std::map<std::string, std::function<void(std::vector<char>&)>> damages = {
        {"cut short by a byte", [](std::vector<char>& b) { b.pop_back(); }},
        {"cut to its header", [](std::vector<char>& b) { b.resize(16); }},
        {"a byte longer", [](std::vector<char>& b) { b.push_back(0); }},
        {"last byte of the binary flipped", [](std::vector<char>& b) { b.back() = static_cast<char>(~b.back()); }},
        {"not an entry", [](std::vector<char>& b) { b[0] = 'X'; }},
        {"empty", [](std::vector<char>& b) { b.clear(); }},
    };
    for (const auto& [what, damage] : damages) {
        // Each damage starts from the good bytes, so that one refusal cannot be owed to the damage
        // before it.
        std::vector<char> bytes = kept;
        damage(bytes);
        WriteAll(entry, bytes);
        EXPECT_EQ(cache.Load(kVertex, kFragment), 0u) << what;
        // A refusal must also leave no GL error behind, or a later check in the same context would
        // report it as its own.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
    }
    // Kept again, it loads again.
    WriteAll(entry, kept);
    GLuint again = cache.Load(kVertex, kFragment);
    EXPECT_NE(again, 0u);
    glDeleteProgram(again);

    // Without a folder nothing is kept or read.
    ProgramCache none("driver A", "");
    EXPECT_TRUE(none.PathOf(kVertex, kFragment).empty());
    EXPECT_EQ(none.Load(kVertex, kFragment), 0u);
}

TEST_F(RenderFixture, RendererDrawsTheSameFromSourceFromItsCacheAndAfterABrokenEntry) {
    fs::path dir = FreshDir("renderer-program-cache");
    ScopedEnv cache("XDG_CACHE_HOME", dir.string());
    auto entries = [&] {
        std::map<fs::path, fs::file_time_type> out;
        if (fs::exists(dir / "poseway" / "programs"))
            for (auto& e : fs::directory_iterator(dir / "poseway" / "programs")) out[e.path()] = e.last_write_time();
        return out;
    };
    // A fresh renderer each time, as a new start has.
    auto draw = [&] {
        world = std::make_unique<World>();
        renderer = &world->AttachModule<Renderer>(platform.get());
        AddCamera({0, 0, -5}, {0, 0, 1, 1});
        AddShape(PrimitiveShape::Cube, {0, 0, 0}, MakeMaterial("toon", {1, 0, 0, 1}));
        AddShape(PrimitiveShape::Cube, {1.2f, 1, 0}, MakeMaterial("unlit", {0, 1, 0, 1}), glm::vec3(0.6f));
        Frame();
        return pixels;
    };

    const std::vector<uint8_t> fromSource = draw();
    int shaders = 0;
    for (GLuint id = 1; id < 4096; ++id) shaders += glIsShader(id) ? 1 : 0;
    EXPECT_EQ(shaders, 0);  // the linked programs keep none of their stages
    const auto kept = entries();
    ASSERT_EQ(kept.size(), 2u);  // toon and unlit
    Pixel centre = At(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(centre.r > 100 && centre.g < 60 && centre.b < 60) << centre.r << "," << centre.g << "," << centre.b;

    // From the cache: the same picture, and no entry written again.
    EXPECT_EQ(draw(), fromSource);
    EXPECT_EQ(entries(), kept);

    // Broken entries are built from source and kept anew.
    for (auto& [path, time] : kept) fs::resize_file(path, 20);
    EXPECT_EQ(draw(), fromSource);
    for (auto& [path, time] : entries()) EXPECT_GT(fs::file_size(path), 20u) << path;
    EXPECT_EQ(draw(), fromSource);
}

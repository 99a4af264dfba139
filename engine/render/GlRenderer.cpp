/*
 * Draws a world's cameras with OpenGL ES 3.0, first those that film into render textures, then
 * those on the screen, and lays the 2D overlay on top. Render gathers the frame's meshes, labels
 * and billboards once with Collect, and DrawCamera culls, sorts and draws from those shared lists
 * for each camera that is due. GPU copies are made when first needed, kept in maps by the address
 * of their source and freed by Sweep once the source is gone. Culling results, hashes and views
 * hold for one frame, while _state and the per-program fields let successive draws skip GL calls
 * that would change nothing. The GL context must be current whenever its methods run, constructor
 * and destructor included.
 */
#include "engine/render/GlRenderer.h"

#include "engine/content/ContentError.h"

#include "engine/animation/MeshData.h"
#include "engine/core/Log.h"
#include "engine/core/StartupTrace.h"
#include "engine/core/UserCache.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Node.h"

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <string>

namespace engine {

// Software rasterisers emulate 16-bit floats, so mediump costs them about half
// the frame; on a phone's GPU mediump is the fast one.
const char* FloatPrecisionFor(std::string_view glRenderer) {
    // The match is a case-sensitive substring search, so a longer name such as "llvmpipe (LLVM)"
    // still counts as software. An empty name, which the constructor passes when GL gives no
    // renderer string, falls to mediump.
    bool software = glRenderer.find("llvmpipe") != std::string_view::npos ||
                    glRenderer.find("softpipe") != std::string_view::npos;
    return software ? "highp" : "mediump";
}

namespace {

// Each joint takes three vec4 rows in u_Joints, so a full palette is 64 * 3 = 192 uniform vectors.
// ES 3.0 guarantees a vertex shader at least 256, which leaves 64 for everything else; raising
// this number eats into that remainder.
constexpr int kMaxJoints = 64;

// Built into the renderer because it draws the overlay and labels with no content at hand.
const char* kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec4 a_Color;
uniform vec2 u_Screen;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = vec4(a_Position / u_Screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0 is plain vertex colour, 1 tints an RGBA image, and 2 reads the red channel as coverage,
// as font atlases store it. DrawOverlay picks the mode for each batch. The fragment sources here
// carry no precision line, since Build adds one through WithPrecision and they would not compile
// without it.
const char* kOverlayFragment = R"(#version 300 es
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_Texture;
uniform int u_Mode;
out vec4 o_Color;
void main() {
    if (u_Mode == 0) o_Color = v_Color;
    else if (u_Mode == 1) o_Color = v_Color * texture(u_Texture, v_UV);
    else o_Color = vec4(v_Color.rgb, v_Color.a * texture(u_Texture, v_UV).r);
}
)";

// The attribute locations in these sources are a contract with the vertex arrays: 0 is the
// position and 2 the uv, here as in the billboard shader and in GetMesh. Changing a number means
// changing the glVertexAttribPointer call that feeds it.
const char* kTextVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
)";

// The atlas has one channel, so red scales the label's alpha and the colour comes from u_Color
// alone. An alpha under 0.004, about one step of an 8-bit channel, would leave no visible mark and
// is discarded.
const char* kTextFragment = R"(#version 300 es
in vec2 v_UV;
uniform sampler2D u_Texture;
uniform vec4 u_Color;
out vec4 o_Color;
void main() {
    float a = u_Color.a * texture(u_Texture, v_UV).r;
    if (a < 0.004) discard;
    o_Color = vec4(u_Color.rgb, a);
}
)";

const char* kBillboardVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// Without a texture the quad becomes a soft round dot. The uv is mapped to -1..1, so its length is
// 0 in the middle and 1 at the middle of an edge: opacity is full up to 0.55, fades to nothing at
// 1, and the corners at about 1.41 stay empty.
const char* kBillboardFragment = R"(#version 300 es
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_Texture;
uniform int u_Mode;
out vec4 o_Color;
void main() {
    vec4 c = v_Color;
    if (u_Mode == 1) c *= texture(u_Texture, v_UV);
    else c.a *= 1.0 - smoothstep(0.55, 1.0, length(v_UV * 2.0 - 1.0));
    if (c.a < 0.004) discard;
    o_Color = c;
}
)";

// Bakes a render texture's rim (see RenderTexture.h), drawn over the whole target at texel centres.
const char* kRimVertex = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
out vec2 v_UV;
void main() {
    v_UV = a_Position * 0.5 + 0.5;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
)";

// Red becomes the rim: the highest alpha of four neighbours one u_Step away, less the pixel's own.
// An empty pixel beside a solid one gives 1 - 0 = 1, a pixel inside the shape gives 1 - 1 = 0.
// Green, blue and alpha pass through, but the red that was drawn is lost. Diagonal neighbours are
// not read.
const char* kRimFragment = R"(#version 300 es
in vec2 v_UV;
uniform sampler2D u_Texture;
uniform vec2 u_Step;
out vec4 o_Color;
void main() {
    vec4 c = texture(u_Texture, v_UV);
    vec2 d = u_Step;
    float near = max(max(texture(u_Texture, v_UV + vec2(d.x, 0.0)).a, texture(u_Texture, v_UV - vec2(d.x, 0.0)).a),
                     max(texture(u_Texture, v_UV + vec2(0.0, d.y)).a, texture(u_Texture, v_UV - vec2(0.0, d.y)).a));
    o_Color = vec4(clamp(near - c.a, 0.0, 1.0), c.gba);
}
)";

// For renderers without a material or whose shader does not build: plain lit colour.
const char* kFallbackVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
out vec3 v_Normal;
void main() {
    v_Normal = u_NormalMatrix * a_Normal;
    gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
)";

// _Color starts with an underscore, so Build lists it as a material property and BindMaterial
// fills it, while the u_ uniforms are set by DrawMesh. The light direction points away from the
// light, hence the minus in the dot product. A face turned from the light keeps the ambient term.
const char* kFallbackFragment = R"(#version 300 es
in vec3 v_Normal;
uniform vec3 u_LightDir;
uniform vec3 u_Ambient;
uniform vec4 u_BaseColor;
uniform vec4 _Color;
out vec4 o_Color;
void main() {
    float d = max(dot(normalize(v_Normal), -u_LightDir), 0.0);
    vec4 c = _Color * u_BaseColor;
    o_Color = vec4(c.rgb * (u_Ambient + d), c.a);
}
)";

// The fragment stage with the renderer's precision after its #version line;
// a precision the shader declares itself comes later and holds.
std::string WithPrecision(const std::string& source, const std::string& precision) {
    // A source without a #version line keeps 0, and the precision goes to its very start.
    // Otherwise the insertion point is just past the first newline, because GLSL ES demands that
    // #version come before anything else.
    size_t at = 0;
    if (source.rfind("#version", 0) == 0) {
        at = source.find('\n');
        at = at == std::string::npos ? source.size() : at + 1;
    }
    std::string out = source.substr(0, at);
    // A source that is nothing but a #version line with no newline would run into the precision
    // statement, so the break is added here.
    if (at > 0 && out.back() != '\n') out += '\n';
    return out + precision + source.substr(at);
}

// A linked program with the uniform locations that the draw methods need. A location of -1 means
// the program lacks that uniform or does not use it; GL ignores a write to -1, so some callers
// test for it just to save work and others write without asking.
struct Program {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1, cameraPos = -1, skinned = -1, joints = -1;
    GLint lightDir = -1, lightColor = -1, ambient = -1, baseColor = -1, time = -1;
    GLint screen = -1, mode = -1, texture = -1, color = -1, step = -1;
    struct Uniform {
        GLint location;
        GLenum type;
        int property;
        int unit;
    };
    // The active uniforms whose names start with an underscore, filled by Build and written by
    // BindMaterial. The unit matters for samplers alone and stays 0 for the other types.
    std::vector<Uniform> properties;
    // What the program's uniforms hold now: they keep their values between uses.
    mutable uint64_t pass = 0;
    // Mutable because draws get the program as const, yet must note what they last wrote to it.
    // The pointer is compared in BindMaterial and not read through.
    mutable const Material* material = nullptr;
    mutable uint64_t materialVersion = 0;
    int order = 0;  // when it was built, to sort draws by program
};

// A content shader (named by its path, "shaders/toon") that does not build is bad
// content: the error names the file that failed, at the compiler's first line.
// The renderer's own shaders only warn.
void ShaderFailed(const std::string& name, const char* file, const char* what, const std::string& log) {
    // A name without a slash belongs to a built-in shader, or to a content shader that has no path
    // and a name without one. Those return after the warning, so callers must still handle
    // failure, while a path throws and does not come back.
    if (name.find('/') == std::string::npos) {
        Log::Warning("Shader {0} ({1}) does not {2}: {3}", name, file, what, log);
        return;
    }
    std::string first = log.substr(0, log.find('\n'));
    std::string where = "/";
    // Compilers write "0:12(3): error: ..." or "ERROR: 0:12: ...".
    if (auto colon = first.find("0:"); colon != std::string::npos) {
        size_t end = colon + 2;
        while (end < first.size() && std::isdigit(static_cast<unsigned char>(first[end]))) ++end;
        if (end > colon + 2) where = "line " + first.substr(colon + 2, end - colon - 2);
    }
    const std::string expected = std::string(what) == "compile" ? "source that compiles" : "shaders that link";
    throw ContentError(name + file, where, "expected GLSL ES 3.00 " + expected + " (" + first + ")");
}

// Returns a shader object that the caller must delete, or 0 when it does not compile and
// ShaderFailed has merely warned. The name is used for the error message alone.
GLuint Compile(GLenum stage, const std::string& source, const std::string& name) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        // The object goes before ShaderFailed is called, since that may throw and nothing after it
        // would run. The log has been copied out by then.
        glDeleteShader(s);
        ShaderFailed(name, stage == GL_VERTEX_SHADER ? ".vert" : ".frag", "compile", log);
        return 0;
    }
    return s;
}

// Compiles and links a program; 0 when it does not build (see ShaderFailed).
GLuint Link(const std::string& vs, const std::string& fs, const std::string& name, bool retrievable) {
    // The fragment stage is not tried once the vertex stage has failed, so one broken shader gives
    // one message.
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, name) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint id = glCreateProgram();
    // Asked only of a driver with binaries: WebGL has none and calls the hint an error.
    if (retrievable) glProgramParameteri(id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    // GL only marks an attached shader for deletion and keeps it until the program lets go, so
    // both can be dropped right after linking, whether or not it worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(id, sizeof(log) - 1, nullptr, log);
        glDeleteProgram(id);
        ShaderFailed(name, ".vert", "link", log);
        return 0;
    }
    return id;
}

// A program from the cache or else from source, with its uniforms found; false when it does not build.
bool Build(Program& p, const std::string& vs, const std::string& fs, const std::string& name,
           const std::string& precision, const ProgramCache& cache) {
    // The precision is added before the cache is asked, so it is part of what a cached binary is
    // looked up and stored by. The same shader under mediump and highp counts as two different
    // sources.
    const std::string fragment = WithPrecision(fs, precision);
    GLuint id = cache.Load(vs, fragment);
    // A zero from the cache means compiling from source, and the result is stored for the next
    // time. A program that fails to build is not stored.
    if (!id) {
        id = Link(vs, fragment, name, cache.IsOn());
        if (!id) return false;
        cache.Store(id, vs, fragment);
    }
    p.id = id;
    auto at = [id](const char* n) { return glGetUniformLocation(id, n); };
    p.model = at("u_Model");
    p.viewProj = at("u_ViewProj");
    p.normalMatrix = at("u_NormalMatrix");
    p.cameraPos = at("u_CameraPos");
    p.skinned = at("u_Skinned");
    p.joints = at("u_Joints");
    p.lightDir = at("u_LightDir");
    p.lightColor = at("u_LightColor");
    p.ambient = at("u_Ambient");
    p.baseColor = at("u_BaseColor");
    p.time = at("u_Time");
    p.screen = at("u_Screen");
    p.mode = at("u_Mode");
    p.texture = at("u_Texture");
    p.color = at("u_Color");
    p.step = at("u_Step");
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    // Unit 0 is left to the renderer's own textures, which labels, billboards, the overlay and the
    // rim bind there. A material's samplers take 1, 2, 3 and so on in the order GL lists them.
    int unit = 1;
    for (GLint i = 0; i < count; ++i) {
        char buf[128] = {0};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, static_cast<GLuint>(i), sizeof(buf) - 1, nullptr, &size, &type, buf);
        std::string uname = buf;
        if (uname.empty() || uname[0] != '_') continue;
        // GL reports an array as "_Name[0]". The property is looked up by the bare "_Name", while
        // the location is asked with the full text still in buf.
        if (auto b = uname.find('['); b != std::string::npos) uname.resize(b);
        Program::Uniform u{glGetUniformLocation(id, buf), type, Material::PropertyToID(uname), 0};
        if (type == GL_SAMPLER_2D) u.unit = unit++;
        p.properties.push_back(u);
    }
    return true;
}

// What a cached program binary was made by.
std::string DriverName() {
    // One line each for vendor, renderer and version, with an empty line where GL gives null. The
    // result goes to the program cache, since a program binary is of use only to the driver that
    // made it and a driver update must not meet old ones.
    std::string out;
    for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const auto* s = reinterpret_cast<const char*>(glGetString(e));
        out += s ? s : "";
        out += '\n';
    }
    return out;
}

// Folds one value into a running hash. The old hash is shifted into the sum, so the order of the
// calls counts: the same items hashed in another order give another result. Mixing 0 into 0 does
// not give 0.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
uint64_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
uint64_t Ptr(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// Hidden in the unnamed namespace and made through CreateGlRenderer. The lists of cameras, meshes,
// labels and lights come from the base class; this class adds the GPU side and the per-frame
// copies of those lists.
class GlRenderer final : public Renderer {
public:
    GlRenderer(World& world, GpuContext& gpu);
    ~GlRenderer() override;
    bool IsNull() const override { return false; }
    void Render() override;
    std::vector<uint8_t> ReadScreen(int& width, int& height) override;

private:
    // One mesh on the GPU. Buffers 0 to 5 match the attribute locations of position, normal, uv,
    // colour, joints and weights, and buffer 6 holds the indices. Copies of this struct share the
    // GL names, so only the one in _meshes may be deleted.
    struct MeshGpu {
        std::weak_ptr<const MeshData> source;
        uint64_t version = 0;
        GLuint vao = 0, buffers[7] = {0};
        GLsizei count = 0;
        bool hasNormals = false, hasUVs = false, hasColors = false, skinned = false;
    };
    // Serves both plain textures and render targets: a plain one has just the texture, a target
    // also a framebuffer and a depth buffer. GetTarget tells them apart by whether framebuffer is
    // set.
    struct TextureGpu {
        std::weak_ptr<const Texture> source;
        uint64_t version = 0;
        GLuint texture = 0, framebuffer = 0, depth = 0;
        // A target with a rim bakes into its spare and then swaps the two.
        GLuint spare = 0, spareFramebuffer = 0;
        int width = 0, height = 0;
    };
    // A shader that does not build is kept too, with ok false, so that it is not compiled again on
    // each draw.
    struct ProgramGpu {
        std::weak_ptr<const Shader> source;
        Program program;
        bool ok = false;
    };
    // The meshes below one renderer in slot order. Version starts at 0 and frames count from 1, so
    // a fresh entry is always filled on first use.
    struct SlotOrder {
        uint64_t version = 0;  // the frame it was made in: sources come and go without telling the renderers
        std::vector<const MeshSource*> sources;
    };
    struct MeshItem {
        MeshSource* source;
        const Material* material;
        const Node* node;  // the owning renderer's node: its layer filters
        // The place in _items, which is the order the sources were gathered in.
        size_t order;
        // Worked out once a frame when first needed, shared by every camera.
        int boxState = 0;  // 0 not yet, 1 known, -1 none (nothing to cull by)
        glm::vec3 boxMin{0}, boxMax{0};  // world space
        bool hashed = false;
        uint64_t hash = 0;
        // The last view it was culled for: seen-target search, signature and draw ask the same.
        uint64_t cullView = 0;
        bool outside = false;
    };
    struct TextItem {
        TextMesh* text;
        int boxState = 0;  // 0 not yet, 1 its laid-out bounds, -1 none
        uint64_t cullView = 0;
        bool outside = false;
    };
    // A camera's view-projection for a frame and size, built once however often asked.
    struct View {
        // Together with the size this is what ViewOf looks a view up by. The pointer is compared
        // for identity within the frame.
        const Camera* camera;
        glm::ivec2 size;
        glm::mat4 viewProj;
        uint64_t id;  // never 0, never reused
    };
    struct BillboardItem {
        BillboardRenderer* renderer;
        std::vector<Billboard> quads;
    };
    // The light used when the scene has none. The default direction is not quite of unit length
    // (about 1.006), so Render normalises it before any draw reads it.
    struct LightState {
        glm::vec3 direction{0.35f, -0.8f, 0.5f};
        glm::vec3 color{1, 0.97f, 0.92f};
        glm::vec3 ambient{0.55f, 0.6f, 0.7f};
    };

    void Collect();
    size_t SlotOf(MeshRenderer& owner, const MeshSource& source);
    void DrawCamera(Camera& camera, GLuint framebuffer, glm::ivec2 size);
    uint64_t Signature(const Camera& camera, const View& view);
    bool IsOutside(MeshItem& item, const View& view);
    bool IsOutside(TextItem& item, const View& view);
    bool IsOutsideNow(MeshItem& item, const glm::mat4& viewProj);
    bool IsOutsideNow(TextItem& item, const glm::mat4& viewProj);
    void FindSeenTargets(glm::ivec2 screen, const DrawList2D* overlay);
    uint64_t Hash(MeshItem& item);
    void UseProgram(GLuint id);
    glm::mat4 ViewProjection(const Camera& camera, glm::ivec2 size) const;
    View ViewOf(const Camera& camera, glm::ivec2 size);
    void DrawMesh(const MeshItem& item, const glm::mat4& viewProj, const glm::vec3& cameraPos);
    void DrawText(TextMesh& text, const glm::mat4& viewProj);
    void DrawBillboards(const BillboardItem& item, const glm::mat4& viewProj, const glm::mat4& view);
    void DrawOverlay(const DrawList2D& list, glm::ivec2 size);
    void BakeRim(TextureGpu& target, int rim);
    void BindMaterial(const Program& p, const Material& m);
    void SetState(BlendMode blend, CullMode cull, bool depthTest);

    MeshGpu* GetMesh(const std::shared_ptr<const MeshData>& mesh);
    TextureGpu* GetTexture(const std::shared_ptr<const Texture>& texture);
    TextureGpu* GetTarget(const std::shared_ptr<const RenderTexture>& target);
    void Free(TextureGpu& t);
    const Program* GetProgram(const Material* material);
    GLuint TextureId(const std::shared_ptr<const Texture>& texture);
    void Sweep();

    // Kept by reference, so the context object must outlive the renderer.
    GpuContext& _gpu;
    // The renderer's own programs, built when first drawn with: a start-up compiles only what its first frame needs.
    struct Builtin {
        const char* name;
        const char* vertex;
        const char* fragment;
        Program program;
        // The failed state is remembered as well, so a built-in shader that does not build warns
        // once and is not tried again.
        int state = 0;  // 0 not built yet, 1 built, -1 does not build
    };
    const Program* GetBuiltin(Builtin& b);
    Builtin _overlayProgram{"overlay", kOverlayVertex, kOverlayFragment, {}};
    Builtin _textProgram{"text", kTextVertex, kTextFragment, {}};
    Builtin _fallbackProgram{"fallback", kFallbackVertex, kFallbackFragment, {}};
    Builtin _billboardProgram{"billboard", kBillboardVertex, kBillboardFragment, {}};
    Builtin _rimProgram{"rim", kRimVertex, kRimFragment, {}};
    std::string _precision;
    ProgramCache _programCache;
    GLuint _white = 0;
    GLuint _overlayVao = 0, _overlayVbo = 0, _overlayIbo = 0;
    GLuint _textVao = 0, _textVbo = 0, _billboardVao = 0, _quadVao = 0, _quadVbo = 0;
    std::vector<float> _textVertices;

    // These maps are keyed by address, and an address can be used again after its object is freed.
    // The weak pointer in each entry tells whether it still belongs to the object it was made
    // from. Map nodes do not move, so a pointer got from GetMesh or GetTarget stays good while
    // other entries are added.
    std::map<const MeshData*, MeshGpu> _meshes;
    std::map<const Texture*, TextureGpu> _textures;
    std::map<const Shader*, ProgramGpu> _programs;

    // Gathered once per frame from the renderer's lists, filtered per camera.
    MeshSourceList* _sources = nullptr;
    std::unordered_map<const Node*, MeshRenderer*> _owners;  // every mesh renderer by its node
    // The largest value, so that the first Collect finds a mismatch and fills _owners.
    uint64_t _ownersVersion = ~0ull;
    std::unordered_map<const MeshRenderer*, SlotOrder> _slotOrders;
    std::vector<MeshItem> _items;
    std::vector<TextItem> _texts;
    std::deque<BillboardItem> _billboards;
    std::vector<Camera*> _cameras;
    std::vector<View> _views;  // this frame's
    uint64_t _viewCount = 0;
    std::unordered_set<const Texture*> _seenTargets;  // sampled by what is on screen this frame
    Light* _light = nullptr;
    LightState _lightState;
    Material _defaultMaterial;
    int64_t _frame = 0;
    // GL state as last set, so that sorted draws skip what is already so.
    struct State {
        bool known = false;
        BlendMode blend = BlendMode::Opaque;
        CullMode cull = CullMode::Back;
        bool depthTest = false;
        GLuint program = 0;
    } _state;
    // Raised before each camera's draws, so the first pass is 1 and a new program, whose pass is
    // 0, is sure to get its camera and light uniforms.
    uint64_t _pass = 0;  // counts camera passes, for the per-pass uniforms
    int _programsBuilt = 0;
    bool _warnedJoints = false;
};

// The initialiser list already asks GL for the driver's strings, so the context must be current
// before construction. Members are initialised in the order they are declared, not in the order
// written here.
GlRenderer::GlRenderer(World& world, GpuContext& gpu)
    : Renderer(world),
      _gpu(gpu),
      _programCache(DriverName(), UserCacheDir("programs")),
      _sources(&MeshSourceList::Attach(world)) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    _precision = std::string("precision ") + FloatPrecisionFor(name ? name : "") + " float;\n";
    _defaultMaterial.SetColor("_Color", glm::vec4(0.85f, 0.85f, 0.85f, 1));

    // A single white texel stands in wherever a sampler has no texture: multiplying by 1 leaves
    // the colour as it was, and as a font's coverage it reads as full. Nearest filtering needs no
    // mipmaps, without which GL's default filter would make the texture incomplete.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &_overlayVao);
    glGenBuffers(1, &_overlayVbo);
    glGenBuffers(1, &_overlayIbo);
    // The index buffer binding belongs to the vertex array, so it must be bound while _overlayVao
    // is. The vertex buffer is recorded another way, by each glVertexAttribPointer call that
    // follows.
    glBindVertexArray(_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, _overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo);
    auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, color)));

    glGenVertexArrays(1, &_textVao);
    glGenBuffers(1, &_textVbo);
    // Five floats per corner: a position of 3, then a uv of 2 that starts at byte 12. DrawText
    // must write them in just this layout.
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));

    // Billboards share the streaming buffer with labels, laid out as position, uv, colour.
    glGenVertexArrays(1, &_billboardVao);
    glBindVertexArray(_billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    // 36 bytes per corner, with the uv at byte 12 and the colour at byte 20. DrawBillboards writes
    // the same nine floats in this order.
    const GLsizei stride9 = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride9, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride9, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride9, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
}

// Deletes GL objects, so the context must still be there. GL ignores deletion of the name 0.
GlRenderer::~GlRenderer() {
    for (auto& [k, m] : _meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(7, m.buffers);
    }
    for (auto& [k, t] : _textures) Free(t);
    for (auto& [k, p] : _programs)
        if (p.program.id) glDeleteProgram(p.program.id);
    for (Builtin* b : {&_overlayProgram, &_textProgram, &_fallbackProgram, &_billboardProgram, &_rimProgram})
        if (b->program.id) glDeleteProgram(b->program.id);
    glDeleteTextures(1, &_white);
    glDeleteVertexArrays(1, &_overlayVao);
    glDeleteBuffers(1, &_overlayVbo);
    glDeleteBuffers(1, &_overlayIbo);
    glDeleteVertexArrays(1, &_textVao);
    glDeleteVertexArrays(1, &_billboardVao);
    glDeleteBuffers(1, &_textVbo);
    if (_quadVao) glDeleteVertexArrays(1, &_quadVao);
    if (_quadVbo) glDeleteBuffers(1, &_quadVbo);
}

// The k-th drawn mesh below a renderer takes slot k: only a renderer with more
// than one slot needs the order, and then its subtree is walked.
size_t GlRenderer::SlotOf(MeshRenderer& owner, const MeshSource& source) {
    // The order is worked out once a frame for each renderer that asks, and its later sources in
    // the same frame find it ready.
    auto& cached = _slotOrders[&owner];
    if (cached.version != static_cast<uint64_t>(_frame)) {
        cached.version = static_cast<uint64_t>(_frame);
        cached.sources.clear();
        auto walk = [&](auto& self, const Node& node) -> void {
            if (!node.IsActiveInHierarchy()) return;
            // The walk must stop where Collect's upward search would have found a nearer renderer,
            // or meshes of that renderer would use up slots of this one. The owner's own node is
            // excepted, since it is in _owners too.
            if (&node != &owner.GetNode() && _owners.count(&node)) return;  // a nearer renderer claims it
            for (auto& c : node.GetAllComponents())
                if (auto* s = dynamic_cast<MeshSource*>(c.get()))
                    if (s->IsEnabled() && s->mesh && !s->mesh->indices.empty()) cached.sources.push_back(s);
            for (auto& child : node.GetChildren()) self(self, *child);
        };
        walk(walk, owner.GetNode());
    }
    // A source that the walk did not reach gets the number of sources found, one past the last
    // slot in use.
    auto it = std::find(cached.sources.begin(), cached.sources.end(), &source);
    return static_cast<size_t>(it - cached.sources.begin());
}

void GlRenderer::Collect() {
    // The map is rebuilt only when the set of mesh renderers has changed. The slot orders go with
    // it because they are keyed by renderer pointers that may be dangling by then.
    if (_ownersVersion != _meshRenderersVersion) {
        _ownersVersion = _meshRenderersVersion;
        _owners.clear();
        _slotOrders.clear();
        for (MeshRenderer* r : _meshRendererList.Get()) _owners[&r->GetNode()] = r;
    }
    const auto& sources = _sources->Get();
    for (MeshSource* s : sources) {
        if (!s->mesh || s->mesh->indices.empty()) continue;
        MeshRenderer* owner = nullptr;
        // Climbs from the mesh's own node to the nearest renderer at or above it. The test for
        // being enabled comes afterwards, so a disabled renderer hides its meshes and does not
        // hand them to one further up.
        for (const Node* n = &s->GetNode(); n && !owner; n = n->GetParent())
            if (auto it = _owners.find(n); it != _owners.end()) owner = it->second;
        if (!owner || !owner->IsEnabled() || !owner->GetNode().IsActiveInHierarchy()) continue;
        // With a single material there is nothing to choose, so the walk in SlotOf is spared and
        // slot 0 is used.
        size_t slot = owner->GetSharedMaterials().size() > 1 ? SlotOf(*owner, *s) : 0;
        _items.push_back({s, owner->GetDrawMaterial(slot), &owner->GetNode(), _items.size()});
    }
    for (TextMesh* t : _textList.Get())
        if (!t->text.empty()) _texts.push_back({t});
    for (BillboardRenderer* b : _billboardList.Get()) {
        BillboardItem item{b, {}};
        b->GetBillboards(item.quads);
        if (!item.quads.empty()) _billboards.push_back(std::move(item));
    }
    _cameras = _cameraList.Get();
    _light = _lightList.Get().empty() ? nullptr : _lightList.Get().front();
}

// Returns the screen as tightly packed RGBA with the top row first. When either side is zero or
// less the result is empty and GL is not touched.
std::vector<uint8_t> GlRenderer::ReadScreen(int& width, int& height) {
    glm::ivec2 size = _gpu.GetDrawableSize();
    width = std::max(size.x, 0);
    height = std::max(size.y, 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (pixels.empty()) return pixels;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads bottom-up; images are written top-down.
    size_t row = static_cast<size_t>(width) * 4;
    // Rows are swapped in place from the outside in. With a height of 5 the pairs are 0 and 4,
    // then 1 and 3, and the middle row stays where it is.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row, pixels.begin() + (height - 1 - y) * row);
    return pixels;
}

const Program* GlRenderer::GetBuiltin(Builtin& b) {
    if (b.state == 0) {
        b.state = Build(b.program, b.vertex, b.fragment, b.name, _precision, _programCache) ? 1 : -1;
        // The count is shared with the content programs in GetProgram, so no two programs have the
        // same order and the draw sort can keep them apart by it.
        b.program.order = ++_programsBuilt;
        if (b.state < 0) Log::Warning("The renderer's own {0} shader does not build; what it draws is left out", b.name);
    }
    return b.state > 0 ? &b.program : nullptr;
}

// Draws one frame. The order matters: Collect and the light come first, because the signatures,
// culling and drawing that follow all read from them.
void GlRenderer::Render() {
    _stats = {};
    ++_frame;
    if (_frame == 1) StartupMark("render");
    // Nothing is assumed about the GL state left over from the last frame, so the first draw sets
    // it in full.
    _state.known = false;
    _items.clear();
    _texts.clear();
    _billboards.clear();
    _views.clear();
    Collect();

    _lightState = LightState{};
    _lightState.direction = glm::normalize(_lightState.direction);
    if (_light) {
        _lightState.direction = glm::normalize(_light->GetNode().GetForward());
        _lightState.color = glm::vec3(_light->color) * _light->intensity;
        _lightState.ambient = glm::vec3(_light->ambientColor);
    }

    // Render textures first, so that the screen's cameras see this frame's pictures.
    std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
        // Puts target cameras ahead of screen cameras, then goes by rising depth. A screen camera
        // at 0, a target camera at 5 and a screen camera at -1 are drawn as target 5, screen -1,
        // screen 0. Equal cameras keep the list's order.
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });

    glm::ivec2 screen = _gpu.GetDrawableSize();
    const DrawList2D* overlay = _overlay ? &_overlay() : nullptr;
    if (_onlySeenTargets) FindSeenTargets(screen, overlay);
    bool screenCleared = false;
    for (Camera* cam : _cameras) {
        if (cam->targetTexture) {
            if (_onlySeenTargets && !_seenTargets.count(cam->targetTexture.get())) {
                ++_stats.skipped;
                continue;
            }
            TextureGpu* t = GetTarget(cam->targetTexture);
            // A null target means a size of zero or less. The signature walks the scene's items,
            // so it is worked out just for cameras that draw only when dirty; the others pass 0.
            // It uses the target's own size, because the aspect decides what the camera sees.
            if (!t || !cam->ConsumeDirty(cam->renderOnlyWhenDirty
                                             ? Signature(*cam, ViewOf(*cam, {t->width, t->height}))
                                             : 0)) {
                ++_stats.skipped;
                continue;
            }
            DrawCamera(*cam, t->framebuffer, {t->width, t->height});
            // Must follow the draw at once: BakeRim swaps the two textures, and after that the
            // baked one is what materials sample.
            if (int rim = cam->targetTexture->GetRim(); rim > 0) BakeRim(*t, rim);
        } else {
            if (!cam->ConsumeDirty(cam->renderOnlyWhenDirty ? Signature(*cam, ViewOf(*cam, screen)) : 0)) {
                ++_stats.skipped;
                continue;
            }
            // A first camera that clears to its colour is the frame's only full-screen clear.
            if (!screenCleared && cam->clearFlags != ClearFlags::Color) {
                // The first camera drawn on the screen may clear only depth or nothing at all, so
                // the whole screen is made black beneath it. Later screen cameras skip this and
                // draw over what is there.
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, screen.x, screen.y);
                glDisable(GL_SCISSOR_TEST);
                glDepthMask(GL_TRUE);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            screenCleared = true;
            DrawCamera(*cam, 0, screen);
        }
        ++_stats.cameras;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    if (!screenCleared) {
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        _state.known = false;
    }
    if (overlay) DrawOverlay(*overlay, screen);
    glBindVertexArray(0);

    // An error may come from anything done since the last check. No more than three are logged in
    // a run, so that one repeated on each frame does not flood the log.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        static int reported = 0;
        if (reported++ < 3) Log::Warning("GL error 0x{0:x} in frame {1}", e, _frame);
    }
    if (_frame == 1) StartupMark("rendered");
    if (_frame % 120 == 0) Sweep();
}

namespace {
// True when the box (in the space `toClip` starts from) lies wholly outside one side of the view.
bool IsOutsideView(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::mat4& toClip) {
    // The corners are kept in clip space, undivided. A point is inside when x, y and z each lie
    // between -w and w: with w = 2, an x of 3 is past the right side. Dividing by w would flip
    // points behind the camera, where w is negative, to the wrong side.
    glm::vec4 corners[8];
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p((i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y, (i & 4) ? boxMax.z : boxMin.z);
        corners[i] = toClip * glm::vec4(p, 1);
    }
    // A box is ruled out only if all eight corners are past the same side. One that misses the
    // view beyond an edge where two sides meet may still be kept, which costs a draw but does not
    // drop something visible.
    for (int axis = 0; axis < 3; ++axis) {
        bool allBelow = true, allAbove = true;
        for (auto& c : corners) {
            allBelow = allBelow && c[axis] < -c.w;
            allAbove = allAbove && c[axis] > c.w;
        }
        if (allBelow || allAbove) return true;
    }
    return false;
}
}  // namespace

glm::mat4 GlRenderer::ViewProjection(const Camera& camera, glm::ivec2 size) const {
    // A height of zero or less gives an aspect of 1 in place of a division by zero. A 1920 by 1080
    // screen gives about 1.78.
    float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1;
    return camera.GetProjectionMatrix(aspect) * camera.GetViewMatrix();
}

// Returns a copy, since the next view added may move the vector's storage and leave a reference
// dangling. The search is linear over this frame's few views.
GlRenderer::View GlRenderer::ViewOf(const Camera& camera, glm::ivec2 size) {
    for (const View& v : _views)
        if (v.camera == &camera && v.size == size) return v;
    _views.push_back({&camera, size, ViewProjection(camera, size), ++_viewCount});
    return _views.back();
}

// Keeps the answer for the latest view alone. A camera's signature and its draw follow each other,
// so they share one test, while asking about another view replaces the answer. Ids start at 1, so
// the initial 0 matches no view.
bool GlRenderer::IsOutside(MeshItem& item, const View& view) {
    if (item.cullView != view.id) {
        item.cullView = view.id;
        item.outside = IsOutsideNow(item, view.viewProj);
    }
    return item.outside;
}

bool GlRenderer::IsOutside(TextItem& item, const View& view) {
    if (item.cullView != view.id) {
        item.cullView = view.id;
        item.outside = IsOutsideNow(item, view.viewProj);
    }
    return item.outside;
}

// Static meshes by their bounds. A skinned mesh moves away from its bind-pose
// bounds, so it goes by where its joints are, grown by half its bind size
// (the flesh around the bones).
bool GlRenderer::IsOutsideNow(MeshItem& item, const glm::mat4& viewProj) {
    const MeshData& d = *item.source->mesh;
    const Node& node = item.source->GetNode();
    if (!d.IsSkinned() || item.source->joints.empty()) return IsOutsideView(d.boundsMin, d.boundsMax, viewProj * node.GetLocalToWorld());
    // Joint positions are in world space and do not depend on the camera, so one box serves each
    // view of the frame. The state is set to -1 first and stays so when no joint has a node, and
    // such a mesh is then not culled.
    if (item.boxState == 0) {
        item.boxState = -1;
        bool first = true;
        for (auto& j : item.source->joints) {
            Node* jn = j.Get();
            if (!jn) continue;
            glm::vec3 p = jn->GetPosition();
            item.boxMin = first ? p : glm::min(item.boxMin, p);
            item.boxMax = first ? p : glm::max(item.boxMax, p);
            first = false;
        }
        if (!first) {
            // The length of each matrix column is the node's scale along that axis. Bind bounds of
            // 1 by 2 by 0.5 at scale 1 have a diagonal of about 2.29, so the box grows by about
            // 1.15 on every side.
            glm::vec3 scale = glm::vec3(glm::length(glm::vec3(node.GetLocalToWorld()[0])),
                                        glm::length(glm::vec3(node.GetLocalToWorld()[1])),
                                        glm::length(glm::vec3(node.GetLocalToWorld()[2])));
            float grow = 0.5f * glm::length((d.boundsMax - d.boundsMin) * scale);
            item.boxMin -= glm::vec3(grow);
            item.boxMax += glm::vec3(grow);
            item.boxState = 1;
        }
    }
    return item.boxState > 0 && IsOutsideView(item.boxMin, item.boxMax, viewProj);
}

bool GlRenderer::IsOutsideNow(TextItem& item, const glm::mat4& viewProj) {
    if (item.boxState == 0) {
        item.boxState = -1;
        const Font* font = item.text->font ? item.text->font.get() : GetDefaultFont().get();
        if (font && font->GetAtlas()) {
            // GetQuads lays the label out, so it has to run before the bounds are read below. A
            // label with no quads, or with no font, is not culled; DrawText leaves it out by
            // itself.
            if (!item.text->GetQuads(*font).empty()) item.boxState = 1;
        }
    }
    return item.boxState > 0 && IsOutsideView(glm::vec3(item.text->GetBoundsMin(), 0), glm::vec3(item.text->GetBoundsMax(), 0),
                                              viewProj * item.text->GetNode().GetLocalToWorld());
}

// The screen's cameras film what DrawCamera would draw; every texture their
// materials, billboards and the overlay sample is seen, and so is every texture
// sampled by what a seen target's camera films.
void GlRenderer::FindSeenTargets(glm::ivec2 screen, const DrawList2D* overlay) {
    // The set also takes in ordinary textures, since whatever a material samples is added without
    // asking its kind. That does no harm: Render looks up nothing but cameras' targets in it.
    _seenTargets.clear();
    auto sampled = [this](const Material* m) {
        if (!m) return;
        for (const auto& p : m->GetProperties())
            if (p.type == Material::PropertyType::Texture && p.texture) _seenTargets.insert(p.texture.get());
    };
    // Applies the same layer and culling tests as DrawCamera, at the same size, so that a target
    // is found seen when something sampling it would be drawn. Labels need no look, as they sample
    // just their font's atlas.
    auto films = [&](const Camera& cam, glm::ivec2 size) {
        View view = ViewOf(cam, size);
        for (MeshItem& it : _items)
            if (cam.FilmsLayer(it.node->GetLayer()) && !IsOutside(it, view)) sampled(it.material);
        for (const BillboardItem& b : _billboards)
            if (cam.FilmsLayer(b.renderer->GetNode().GetLayer())) sampled(b.renderer->material.get());
    };
    for (const Camera* cam : _cameras)
        if (!cam->targetTexture) films(*cam, screen);
    if (overlay)
        for (const DrawBatch2D& b : overlay->batches)
            if (b.texture) _seenTargets.insert(b.texture.get());
    // A target seen through another target: rare, and a chain is short.
    for (bool grew = true; grew;) {
        // Repeats until a round adds nothing. If a mirror on the screen shows a second target's
        // surface, the first round finds that target and the next finds what its camera films. It
        // ends even when two targets film each other, because a texture counts once.
        grew = false;
        for (const Camera* cam : _cameras) {
            if (!cam->targetTexture || !_seenTargets.count(cam->targetTexture.get())) continue;
            size_t before = _seenTargets.size();
            films(*cam, {cam->targetTexture->GetWidth(), cam->targetTexture->GetHeight()});
            grew = grew || _seenTargets.size() != before;
        }
    }
}

// What a drawn mesh looks like this frame, worked out once however many cameras ask.
uint64_t GlRenderer::Hash(MeshItem& it) {
    if (it.hashed) return it.hash;
    const Node& n = it.source->GetNode();
    // A transform version stands in for the matrix, so nothing has to be compared number by
    // number. The versions of the material and the mesh catch edits made in place, which leave the
    // pointers as they were.
    uint64_t h = Mix(Ptr(&n), n.GetTransformVersion());
    h = Mix(h, Ptr(it.material) ^ (it.material ? it.material->GetVersion() << 40 : 0));
    h = Mix(h, Ptr(it.source->mesh.get()) ^ it.source->mesh->version);
    for (auto& j : it.source->joints)
        if (Node* jn = j.Get()) h = Mix(h, jn->GetTransformVersion());
    it.hashed = true;
    it.hash = h;
    return h;
}

// Only what the camera can see counts: a silhouette's camera is not woken by another slot's pose.
uint64_t GlRenderer::Signature(const Camera& camera, const View& view) {
    const Node& cn = camera.GetNode();
    uint64_t h = Mix(cn.GetTransformVersion(), Ptr(&cn));
    // Floats are packed two to a word, one in each half. The same fields go in at the same place
    // on each call, so equal views of an equal scene give equal signatures.
    h = Mix(h, Bits(camera.fieldOfView) ^ (Bits(camera.orthographicSize) << 32));
    h = Mix(h, Bits(camera.backgroundColor.x) ^ (Bits(camera.backgroundColor.w) << 32));
    h = Mix(h, static_cast<uint64_t>(camera.projection) | static_cast<uint64_t>(camera.clearFlags) << 8);
    h = Mix(h, Bits(_lightState.direction.x) ^ (Bits(_lightState.direction.y) << 32));
    for (MeshItem& it : _items) {
        if (!camera.FilmsLayer(it.node->GetLayer()) || IsOutside(it, view)) continue;
        h = Mix(h, Hash(it));
    }
    for (TextItem& t : _texts) {
        const Node& n = t.text->GetNode();
        if (!camera.FilmsLayer(n.GetLayer()) || IsOutside(t, view)) continue;
        h = Mix(h, Ptr(&n) ^ n.GetTransformVersion());
        h = Mix(h, std::hash<std::string>()(t.text->text));
        h = Mix(h, Bits(t.text->color.w) ^ (Bits(t.text->color.x) << 32) ^ Bits(t.text->fontSize));
    }
    // Particles move every frame they exist.
    for (const BillboardItem& b : _billboards)
        if (camera.FilmsLayer(b.renderer->GetNode().GetLayer())) h = Mix(h, static_cast<uint64_t>(_frame));
    return h;
}

// Draws the scene as one camera sees it: solid meshes first, then everything see-through from far
// to near. The see-through items test against the depth that the solid ones wrote, so they cannot
// go first.
void GlRenderer::DrawCamera(Camera& camera, GLuint framebuffer, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys both the depth mask and the scissor box, and blended draws leave the depth
    // mask off. Without this line the depth buffer would keep the last pass's values. It changes
    // state behind _state's back, which is why known is reset next.
    glDepthMask(GL_TRUE);
    _state.known = false;
    ++_pass;
    if (camera.clearFlags == ClearFlags::Color) {
        const glm::vec4& c = camera.backgroundColor;
        glClearColor(c.x, c.y, c.z, c.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == ClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glm::mat4 view = camera.GetViewMatrix();
    // Named cull because it is what the tests below ask with, but its matrix is also the one drawn
    // with. The reference after it points into this local copy, not into _views.
    View cull = ViewOf(camera, size);
    const glm::mat4& viewProj = cull.viewProj;
    glm::vec3 cameraPos = camera.GetNode().GetPosition();

    struct Transparent {
        float distance;
        size_t order;
        const MeshItem* mesh;
        TextMesh* text;
        const BillboardItem* billboards;
    };
    struct Opaque {
        int queue;
        int program;
        const Material* material;
        float distance;
        const MeshItem* mesh;
    };
    std::vector<Transparent> later;
    std::vector<Opaque> opaque;
    // Splits the items in two: solid meshes go to the list sorted by state, see-through ones to
    // the list sorted by distance. Both hold pointers into _items, which must therefore not change
    // until the draws are done.
    for (MeshItem& it : _items) {
        if (!camera.FilmsLayer(it.node->GetLayer()) || IsOutside(it, cull)) continue;
        const MeshData& d = *it.source->mesh;
        const Material* m = it.material ? it.material : &_defaultMaterial;
        glm::vec3 centre = it.source->GetNode().TransformPoint((d.boundsMin + d.boundsMax) * 0.5f);
        // The distance is the view-space depth of the middle of the mesh's bounds, negated so that
        // it grows away from the camera. A see-through mesh is sorted as a whole by this one
        // point.
        float distance = -(view * glm::vec4(centre, 1)).z;
        if (m->IsTransparent()) {
            later.push_back({distance, it.order, &it, nullptr, nullptr});
            continue;
        }
        // A shader used for the first time is built here, before sorting, because its order is
        // part of the sort key. One with no usable program sorts as 0 and DrawMesh leaves it out.
        const Program* p = GetProgram(m);
        opaque.push_back({m->GetQueue(), p ? p->order : 0, m, distance, &it});
    }
    // By queue, then program and material, so that state changes seldom; within
    // one material near to far, so that the depth test spares hidden fragments.
    std::stable_sort(opaque.begin(), opaque.end(), [](const Opaque& a, const Opaque& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.program != b.program) return a.program < b.program;
        // Names are compared first, so that the order does not depend on where materials lie in
        // memory. The address settles it between two different materials of the same name, so that
        // each one's draws stay together.
        if (a.material != b.material) return a.material->GetName() < b.material->GetName() ||
                                             (a.material->GetName() == b.material->GetName() && a.material < b.material);
        return a.distance < b.distance;
    });
    for (const Opaque& o : opaque) DrawMesh(*o.mesh, viewProj, cameraPos);
    for (TextItem& t : _texts) {
        if (!camera.FilmsLayer(t.text->GetNode().GetLayer()) || IsOutside(t, cull)) continue;
        glm::vec3 p = t.text->GetNode().GetPosition();
        // Labels and billboards are placed by their node's position, not by the middle of what
        // they draw. A whole set of billboards is one entry, so its quads are not sorted among
        // themselves or mixed with other items.
        later.push_back({-(view * glm::vec4(p, 1)).z, _items.size(), nullptr, t.text, nullptr});
    }
    for (const BillboardItem& b : _billboards) {
        if (!camera.FilmsLayer(b.renderer->GetNode().GetLayer())) continue;
        glm::vec3 p = b.renderer->GetNode().GetPosition();
        later.push_back({-(view * glm::vec4(p, 1)).z, _items.size(), nullptr, nullptr, &b});
    }
    // Far to near; equal distances keep the scene's order.
    std::stable_sort(later.begin(), later.end(), [](const Transparent& a, const Transparent& b) {
        return a.distance > b.distance;
    });
    for (auto& t : later) {
        if (t.mesh)
            DrawMesh(*t.mesh, viewProj, cameraPos);
        else if (t.text)
            DrawText(*t.text, viewProj);
        else
            DrawBillboards(*t.billboards, viewProj, view);
    }
}

// While the state is unknown the program is always set. It does not mark the state as known, which
// is left to SetState, and the draw methods call that first.
void GlRenderer::UseProgram(GLuint id) {
    if (_state.known && _state.program == id) return;
    glUseProgram(id);
    _state.program = id;
}

void GlRenderer::SetState(BlendMode blend, CullMode cull, bool depthTest) {
    if (_state.known && _state.blend == blend && _state.cull == cull && _state.depthTest == depthTest) return;
    // When the state was unknown the program is noted as 0, which no real program has, so the next
    // UseProgram is sure to make the GL call.
    GLuint program = _state.known ? _state.program : 0;
    _state = {true, blend, cull, depthTest, program};
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Colour is mixed by the source alpha, but alpha itself is added: half cover over half cover
    // gives 0.5 + 0.5 * 0.5 = 0.75. Using the source alpha for both would give 0.5, and the render
    // texture would look thinner than what was drawn. Every blend mode other than Alpha is treated
    // as opaque.
    if (blend == BlendMode::Alpha) {
        glEnable(GL_BLEND);
        // Alpha adds up too, so that a render texture keeps how covered each pixel is.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through draws are tested against depth but do not write it, so one behind another is
        // not cut away by it.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (cull == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

void GlRenderer::BindMaterial(const Program& p, const Material& m) {
    // Uniforms keep their values in the program; textures are bound to units for everyone.
    bool same = p.material == &m && p.materialVersion == m.GetVersion();
    p.material = &m;
    p.materialVersion = m.GetVersion();
    for (const auto& u : p.properties) {
        // A program keeps its numbers between uses, so they can be skipped for an unchanged
        // material. Texture units are shared by all programs and another draw may have rebound
        // them, so samplers are set each time.
        if (same && u.type != GL_SAMPLER_2D) continue;
        const Material::Property* prop = m.Find(u.property);
        switch (u.type) {
            // A property that the material lacks gets a neutral value: 1 for floats and vectors, 0
            // for whole numbers and switches, white for textures. Whole numbers are cut from the
            // stored float, so 2.7 becomes 2.
            case GL_FLOAT: glUniform1f(u.location, prop ? prop->value.x : 1.0f); break;
            case GL_INT:
            case GL_BOOL: glUniform1i(u.location, prop ? static_cast<int>(prop->value.x) : 0); break;
            case GL_FLOAT_VEC2: {
                glm::vec4 v = prop ? prop->value : glm::vec4(1);
                glUniform2f(u.location, v.x, v.y);
                break;
            }
            case GL_FLOAT_VEC3: {
                glm::vec4 v = prop ? prop->value : glm::vec4(1);
                glUniform3f(u.location, v.x, v.y, v.z);
                break;
            }
            case GL_FLOAT_VEC4: {
                glm::vec4 v = prop ? prop->value : glm::vec4(1);
                glUniform4f(u.location, v.x, v.y, v.z, v.w);
                break;
            }
            case GL_SAMPLER_2D: {
                // The unit is made active before TextureId is called, because a first upload binds
                // the new texture to whichever unit is active. Done the other way round, it would
                // push out the texture of the sampler before.
                glActiveTexture(GL_TEXTURE0 + u.unit);
                glBindTexture(GL_TEXTURE_2D, prop ? TextureId(prop->texture) : _white);
                glUniform1i(u.location, u.unit);
                break;
            }
            default: break;
        }
    }
    // Back to unit 0, which texture uploads and the built-in shaders expect to be active.
    glActiveTexture(GL_TEXTURE0);
}

const Program* GlRenderer::GetProgram(const Material* material) {
    const auto& shader = material ? material->GetShader() : nullptr;
    if (!shader) return GetBuiltin(_fallbackProgram);
    auto it = _programs.find(shader.get());
    // The shader this entry was built from is gone and a new one lives at its address. Its program
    // must not be used, since the sources may differ.
    if (it != _programs.end() && it->second.source.expired()) {
        if (it->second.program.id) glDeleteProgram(it->second.program.id);
        _programs.erase(it);
        it = _programs.end();
    }
    if (it == _programs.end()) {
        ProgramGpu p;
        p.source = shader;
        // The shader is named by its path when it has one, and by its name otherwise. ShaderFailed
        // takes a slash in it to mean content, so a broken shader file throws from here and leaves
        // no entry in the map.
        p.ok = Build(p.program, shader->GetVertexSource(), shader->GetFragmentSource(),
                     shader->GetPath().empty() ? shader->GetName() : shader->GetPath(), _precision, _programCache);
        p.program.order = ++_programsBuilt;
        it = _programs.emplace(shader.get(), std::move(p)).first;
    }
    // A shader that failed with just a warning is drawn with the fallback. The result is null only
    // if that one does not build either.
    return it->second.ok ? &it->second.program : GetBuiltin(_fallbackProgram);
}

// Draws one mesh with the state, program and material it asks for. It returns without drawing when
// the source has no mesh or no program can be built.
void GlRenderer::DrawMesh(const MeshItem& item, const glm::mat4& viewProj, const glm::vec3& cameraPos) {
    MeshSource& source = *item.source;
    MeshGpu* mesh = GetMesh(source.mesh);
    if (!mesh) return;
    const Material& m = item.material ? *item.material : _defaultMaterial;
    const Program* program = GetProgram(&m);
    if (!program) return;
    const Program& p = *program;
    SetState(m.GetBlendMode(), m.GetCullMode(), true);
    UseProgram(p.id);

    glm::mat4 model = source.GetNode().GetLocalToWorld();
    // Both halves are needed: joints and weights per vertex from the mesh, and the joint nodes
    // from the source. With either missing the mesh is drawn rigid at its node.
    bool skinned = mesh->skinned && !source.joints.empty();
    if (skinned) {
        // Joint matrices take the vertices straight to world space.
        size_t n = std::min<size_t>(source.joints.size(), kMaxJoints);
        if (source.joints.size() > kMaxJoints && !_warnedJoints) {
            _warnedJoints = true;
            Log::Warning("Mesh {0} has {1} joints; only {2} are drawn", source.mesh->name, source.joints.size(), kMaxJoints);
        }
        std::vector<glm::vec4> rows(n * 3);
        for (size_t j = 0; j < n; ++j) {
            Node* jn = source.joints[j].Get();
            glm::mat4 jm = jn ? jn->GetLocalToWorld() : model;
            if (j < source.inverseBind.size()) jm = jm * source.inverseBind[j];
            // Only the top three rows are sent, since the last row of such a transform is 0, 0, 0,
            // 1. A joint moved 5 along x has the first row (1, 0, 0, 5), so a vertex at x = 1
            // lands at 1 + 5 = 6. glm indexes by column first, hence jm[column][r].
            for (int r = 0; r < 3; ++r) rows[j * 3 + r] = glm::vec4(jm[0][r], jm[1][r], jm[2][r], jm[3][r]);
        }
        if (p.joints >= 0) glUniform4fv(p.joints, static_cast<GLsizei>(rows.size()), glm::value_ptr(rows[0]));
        // The node's transform must not be applied again on top of the joints, so the model matrix
        // becomes the identity, and so does the normal matrix made from it below.
        model = glm::mat4(1);
    }
    if (p.skinned >= 0) glUniform1i(p.skinned, skinned ? 1 : 0);
    if (p.model >= 0) glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
    if (p.normalMatrix >= 0) {
        // The inverse transpose keeps normals at right angles to the surface when the scale is
        // uneven: a scale of 2 along x turns into 0.5 for the normal. The length changes, so
        // shaders have to normalise the result.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
    }
    // The same for every draw of a camera pass: set once a pass for each program.
    if (p.pass != _pass) {
        p.pass = _pass;
        if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        if (p.cameraPos >= 0) glUniform3fv(p.cameraPos, 1, glm::value_ptr(cameraPos));
        if (p.lightDir >= 0) glUniform3fv(p.lightDir, 1, glm::value_ptr(_lightState.direction));
        if (p.lightColor >= 0) glUniform3fv(p.lightColor, 1, glm::value_ptr(_lightState.color));
        if (p.ambient >= 0) glUniform3fv(p.ambient, 1, glm::value_ptr(_lightState.ambient));
        if (p.time >= 0) glUniform1f(p.time, static_cast<float>(_world.GetTime().GetTime()));
    }
    // This colour belongs to the mesh, so two meshes with one material may differ in it. It is set
    // for each draw, outside the check that lets BindMaterial skip.
    if (p.baseColor >= 0) glUniform4fv(p.baseColor, 1, glm::value_ptr(source.mesh->baseColor));
    BindMaterial(p, m);

    glBindVertexArray(mesh->vao);
    // Attributes the mesh lacks read these constants.
    if (!mesh->hasNormals) glVertexAttrib3f(1, 0, 1, 0);
    if (!mesh->hasUVs) glVertexAttrib2f(2, 0, 0);
    if (!mesh->hasColors) glVertexAttrib4f(3, 1, 1, 1, 1);
    // These constants are part of the context and not of the vertex array, so they are set anew
    // before each draw that needs them. The joint indices are integers in the shader and take the
    // integer form of the call.
    if (!mesh->skinned) {
        glVertexAttribI4ui(4, 0, 0, 0, 0);
        glVertexAttrib4f(5, 0, 0, 0, 0);
    }
    glDrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
}

// Draws a label as a list of textured triangles in its node's plane, with its own font or the
// default one. With no font, no atlas or no quads, nothing is drawn.
void GlRenderer::DrawText(TextMesh& text, const glm::mat4& viewProj) {
    const Font* font = text.font ? text.font.get() : GetDefaultFont().get();
    if (!font || !font->GetAtlas()) return;
    const auto& quads = text.GetQuads(*font);
    if (quads.empty()) return;
    // The vector is shared with DrawBillboards and keeps its capacity, so after the first frames
    // filling it seldom allocates.
    _textVertices.clear();
    for (const auto& q : quads) {
        // Two triangles, counter-clockwise as seen from -z; culling is off anyway.
        const float v[6][5] = {
            {q.min.x, q.min.y, 0, q.uvMin.x, q.uvMax.y}, {q.max.x, q.min.y, 0, q.uvMax.x, q.uvMax.y},
            {q.max.x, q.max.y, 0, q.uvMax.x, q.uvMin.y}, {q.min.x, q.min.y, 0, q.uvMin.x, q.uvMax.y},
            {q.max.x, q.max.y, 0, q.uvMax.x, q.uvMin.y}, {q.min.x, q.max.y, 0, q.uvMin.x, q.uvMin.y}};
        // 30 floats per glyph. The label's y goes up and the atlas's goes down, so the lower
        // corners take uvMax.y and the upper ones uvMin.y; without that swap each letter would
        // stand on its head.
        for (auto& vert : v) _textVertices.insert(_textVertices.end(), vert, vert + 5);
    }
    const Program* p = GetBuiltin(_textProgram);
    if (!p) return;
    SetState(BlendMode::Alpha, CullMode::None, true);
    UseProgram(p->id);
    glm::mat4 model = text.GetNode().GetLocalToWorld();
    glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform4fv(p->color, 1, glm::value_ptr(text.color));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureId(font->GetAtlas()));
    glUniform1i(p->texture, 0);
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    // Replaces the whole contents, so the driver need not wait for an earlier draw still reading
    // the old ones. The vertex arrays refer to the buffer by name, so they remain right when its
    // size changes.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_textVertices.size() * sizeof(float)), _textVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_textVertices.size() / 5));
    ++_stats.drawCalls;
}

void GlRenderer::DrawBillboards(const BillboardItem& item, const glm::mat4& viewProj, const glm::mat4& view) {
    // The camera's right and up in world space face every quad towards it.
    glm::mat4 toWorld = glm::inverse(view);
    glm::vec3 right = glm::vec3(toWorld[0]), up = glm::vec3(toWorld[1]);
    _textVertices.clear();
    const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const Billboard& b : item.quads) {
        // The size is the full edge, hence the half. With size 2 and no rotation c is 1 and s is
        // 0, so the corner (1, 1) lies one unit right and one up from the middle. The rotation
        // turns the quad within the plane facing the camera.
        float c = std::cos(b.rotation) * b.size * 0.5f, s = std::sin(b.rotation) * b.size * 0.5f;
        for (const glm::vec2& k : corners) {
            glm::vec2 r(k.x * c - k.y * s, k.x * s + k.y * c);
            glm::vec3 p = b.position + right * r.x + up * r.y;
            const float v[9] = {p.x, p.y, p.z, k.x * 0.5f + 0.5f, k.y * 0.5f + 0.5f, b.color.x, b.color.y, b.color.z,
                                b.color.w};
            _textVertices.insert(_textVertices.end(), v, v + 9);
        }
    }
    const Program* p = GetBuiltin(_billboardProgram);
    if (!p) return;
    SetState(BlendMode::Alpha, CullMode::None, true);
    UseProgram(p->id);
    glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    std::shared_ptr<const Texture> tex;
    // Without a material or a "_MainTex" the pointer stays null. Mode 0 then draws the soft dot,
    // and the white texture is bound merely so that the sampler has one.
    if (item.renderer->material) tex = item.renderer->material->GetTexture(Material::PropertyToID("_MainTex"));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureId(tex));
    glUniform1i(p->texture, 0);
    glUniform1i(p->mode, tex ? 1 : 0);
    glBindVertexArray(_billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_textVertices.size() * sizeof(float)), _textVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_textVertices.size() / 9));
    ++_stats.drawCalls;
}

// Draws the list's batches in order over the finished frame, without a depth test. Positions are
// in pixels from the bottom left, because the shader maps 0 to -1 and the full size to 1 with y
// up.
void GlRenderer::DrawOverlay(const DrawList2D& list, glm::ivec2 size) {
    if (list.indices.empty() || list.batches.empty()) return;
    const Program* p = GetBuiltin(_overlayProgram);
    if (!p) return;
    SetState(BlendMode::Alpha, CullMode::None, false);
    UseProgram(p->id);
    // At least 1, because the shader divides by it and a minimised window may have no size.
    glUniform2f(p->screen, static_cast<float>(std::max(size.x, 1)), static_cast<float>(std::max(size.y, 1)));
    glUniform1i(p->texture, 0);
    glBindVertexArray(_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, _overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex2D)), list.vertices.data(),
                 GL_STREAM_DRAW);
    // This binding is stored in the vertex array bound at the time, so _overlayVao must be bound
    // first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawBatch2D& b : list.batches) {
        if (b.indexCount == 0) continue;
        // A batch that reaches past the index list would make GL read beyond the buffer, so
        // drawing stops at it and the batches after it are left out as well.
        if (b.firstIndex + b.indexCount > list.indices.size()) break;
        // A negative width means no clipping, whereas a width of 0 clips everything away. A
        // negative height is raised to 0, since GL rejects it as an error.
        if (b.clip.z >= 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip.x, b.clip.y, b.clip.z, std::max(b.clip.w, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        int mode = b.kind == DrawBatch2D::Kind::Solid ? 0 : b.kind == DrawBatch2D::Kind::Image ? 1 : 2;
        // An image or text batch without a texture is drawn in its plain vertex colours.
        if (mode != 0 && !b.texture) mode = 0;
        glUniform1i(p->mode, mode);
        glBindTexture(GL_TEXTURE_2D, mode == 0 ? _white : TextureId(b.texture));
        // With an index buffer bound, the last argument is a byte offset and not an address: a
        // batch starting at index 6 begins at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
        ++_stats.drawCalls;
    }
    // Left on, the last batch's box would clip draws and clears that come later.
    glDisable(GL_SCISSOR_TEST);
}

GlRenderer::MeshGpu* GlRenderer::GetMesh(const std::shared_ptr<const MeshData>& mesh) {
    if (!mesh) return nullptr;
    auto it = _meshes.find(mesh.get());
    // The copy is thrown away when the mesh was changed, or when it is a different mesh at a
    // reused address. It is then built from nothing, as the number of vertices may differ.
    if (it != _meshes.end() && (it->second.source.expired() || it->second.version != mesh->version)) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(7, it->second.buffers);
        _meshes.erase(it);
        it = _meshes.end();
    }
    if (it != _meshes.end()) return &it->second;

    const MeshData& d = *mesh;
    size_t n = d.positions.size();
    MeshGpu g;
    g.source = mesh;
    g.version = d.version;
    g.count = static_cast<GLsizei>(d.indices.size());
    // A list counts only if it has one entry per position. A shorter or longer one is treated as
    // missing, so GL cannot read past its end, and DrawMesh supplies a constant in its place.
    g.hasNormals = d.normals.size() == n;
    g.hasUVs = d.uvs.size() == n;
    g.hasColors = d.colors.size() == n;
    g.skinned = d.joints.size() == n && d.weights.size() == n;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(7, g.buffers);
    glBindVertexArray(g.vao);
    // Each attribute has its own buffer, tightly packed, and its slot is also its location in the
    // shaders. Joint indices go through the integer call, since the ordinary one would turn them
    // into floats.
    auto upload = [&](int slot, const void* data, size_t bytes, GLint components, bool integer) {
        glBindBuffer(GL_ARRAY_BUFFER, g.buffers[slot]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        glEnableVertexAttribArray(static_cast<GLuint>(slot));
        if (integer)
            glVertexAttribIPointer(static_cast<GLuint>(slot), components, GL_UNSIGNED_INT, 0, nullptr);
        else
            glVertexAttribPointer(static_cast<GLuint>(slot), components, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    upload(0, d.positions.data(), n * sizeof(glm::vec3), 3, false);
    if (g.hasNormals) upload(1, d.normals.data(), n * sizeof(glm::vec3), 3, false);
    if (g.hasUVs) upload(2, d.uvs.data(), n * sizeof(glm::vec2), 2, false);
    if (g.hasColors) upload(3, d.colors.data(), n * sizeof(glm::vec4), 4, false);
    if (g.skinned) {
        upload(4, d.joints.data(), n * sizeof(glm::uvec4), 4, true);
        upload(5, d.weights.data(), n * sizeof(glm::vec4), 4, false);
    }
    // Bound while the mesh's vertex array is, so the array remembers it. The array is released
    // below before another index buffer could be bound into it by mistake.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[6]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return &_meshes.emplace(mesh.get(), g).first->second;
}

// The cast is sound only if IsRenderTarget is true for RenderTexture objects alone. A null
// texture, or a target without a size, gives the white texel, so callers can bind the result as it
// is.
GLuint GlRenderer::TextureId(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return _white;
    TextureGpu* t = texture->IsRenderTarget()
                        ? GetTarget(std::static_pointer_cast<const RenderTexture>(texture))
                        : GetTexture(texture);
    return t ? t->texture : _white;
}

void GlRenderer::Free(TextureGpu& t) {
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.spare) glDeleteTextures(1, &t.spare);
    if (t.spareFramebuffer) glDeleteFramebuffers(1, &t.spareFramebuffer);
    // Clears the names, so that freeing the same entry twice does nothing the second time.
    t = TextureGpu{};
}

GlRenderer::TextureGpu* GlRenderer::GetTexture(const std::shared_ptr<const Texture>& texture) {
    auto it = _textures.find(texture.get());
    if (it != _textures.end() && it->second.source.expired()) {
        // Another texture now lives where a freed one was.
        Free(it->second);
        _textures.erase(it);
        it = _textures.end();
    }
    // A new version is uploaded into the same GL texture below, so its name does not change. Only
    // a texture not met before gets a new one.
    if (it != _textures.end() && it->second.version == texture->GetVersion()) return &it->second;
    if (it == _textures.end()) {
        TextureGpu t;
        t.source = texture;
        glGenTextures(1, &t.texture);
        it = _textures.emplace(texture.get(), t).first;
    }
    TextureGpu& t = it->second;
    t.version = texture->GetVersion();
    t.width = texture->GetWidth();
    t.height = texture->GetHeight();
    glBindTexture(GL_TEXTURE_2D, t.texture);
    // Rows are packed without gaps. By default GL expects each row to start at a multiple of 4
    // bytes, so a one-channel atlas 5 pixels wide would be read 8 bytes a row and come out
    // slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool r8 = texture->GetFormat() == Texture::Format::R8;
    // When there are fewer bytes than the size calls for, null is passed: the texture gets its
    // storage but no defined contents, and GL does not read past the end of the pixels.
    size_t need = static_cast<size_t>(t.width) * t.height * (r8 ? 1 : 4);
    const void* data = texture->GetPixels().size() >= need ? texture->GetPixels().data() : nullptr;
    glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, t.width, t.height, 0, r8 ? GL_RED : GL_RGBA,
                 GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &t;
}

// Finds or makes the framebuffer for a render texture, whether it is first drawn into or first
// sampled. A change of size rebuilds it, and its picture is lost.
GlRenderer::TextureGpu* GlRenderer::GetTarget(const std::shared_ptr<const RenderTexture>& target) {
    auto it = _textures.find(target.get());
    if (it != _textures.end() && !it->second.source.expired() && it->second.framebuffer &&
        it->second.width == target->GetWidth() && it->second.height == target->GetHeight())
        return &it->second;
    if (it != _textures.end()) {
        Free(it->second);
        _textures.erase(it);
    }
    if (target->GetWidth() <= 0 || target->GetHeight() <= 0) return nullptr;
    TextureGpu t;
    t.source = target;
    t.width = target->GetWidth();
    t.height = target->GetHeight();
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
    auto colour = [&](GLuint& texture, GLuint& framebuffer) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Both framebuffers share the depth buffer, so that either can be drawn into after a swap.
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Warning("Render texture {0}x{1} is not complete", t.width, t.height);
        // A new target starts transparent, whether or not a camera draws into it this frame.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    colour(t.texture, t.framebuffer);
    // The spare is twice the colour memory, so only targets that have a rim when they are made get
    // one.
    if (target->GetRim() > 0) colour(t.spare, t.spareFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return &_textures.emplace(target.get(), t).first->second;
}

// Reads the picture just drawn and writes it with its rim into the spare. A target without a spare
// is left as it was drawn.
void GlRenderer::BakeRim(TextureGpu& target, int rim) {
    const Program* p = GetBuiltin(_rimProgram);
    if (!p || !target.spare) return;
    if (!_quadVao) {
        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glGenVertexArrays(1, &_quadVao);
        glGenBuffers(1, &_quadVbo);
        glBindVertexArray(_quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    // The picture cannot be baked in place: sampling a texture while drawing into it is undefined
    // in GL.
    glBindFramebuffer(GL_FRAMEBUFFER, target.spareFramebuffer);
    glViewport(0, 0, target.width, target.height);
    // Blending must be off, since the shader writes the finished pixel with its alpha and nothing
    // of the spare's old contents may show through.
    SetState(BlendMode::Opaque, CullMode::None, false);
    UseProgram(p->id);
    // The rim's width in pixels turned into texture coordinates: a rim of 2 in a target 256 wide
    // steps by 2 / 256, about 0.0078. At the border the texture is clamped, so a step outside
    // reads the edge pixel.
    glUniform2f(p->step, static_cast<float>(rim) / static_cast<float>(target.width),
                static_cast<float>(rim) / static_cast<float>(target.height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glUniform1i(p->texture, 0);
    glBindVertexArray(_quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++_stats.drawCalls;
    // After the swap the baked picture is what TextureId hands out, and the next frame draws into
    // the other framebuffer. The two must be swapped together, as each framebuffer is tied to its
    // own texture.
    std::swap(target.texture, target.spare);
    std::swap(target.framebuffer, target.spareFramebuffer);
}

// Frees the GPU copies of meshes and textures nobody holds any more.
void GlRenderer::Sweep() {
    // The lookups notice a dead entry only when its address turns up again, so entries that nobody
    // asks for would stay for good without this. Render calls it every 120 frames, about every two
    // seconds at 60 a second.
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(7, it->second.buffers);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.source.expired()) {
            Free(it->second);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _programs.begin(); it != _programs.end();) {
        if (it->second.source.expired()) {
            if (it->second.program.id) glDeleteProgram(it->second.program.id);
            it = _programs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// The way to make the renderer from outside, since its class is not visible there. GL objects are
// created at once, so the context must be current, and both arguments must outlive the result.
std::unique_ptr<Renderer> CreateGlRenderer(World& world, GpuContext& gpu) {
    return std::make_unique<GlRenderer>(world, gpu);
}

}  // namespace engine

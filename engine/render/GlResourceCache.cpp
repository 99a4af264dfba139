/*
 * Makes GL objects from the engine's meshes, textures and shaders when they are first asked for,
 * and keeps them in maps keyed by the source object's address. Each such entry also holds a weak
 * reference to its source, because a freed object's address can be handed to a new one; the
 * getters check it before they trust an entry. Multisample buffers and spare pictures are keyed by
 * size instead and shared by the targets of that size. Sweep frees what has lost its source, and
 * Reload starts again after a lost context. A GL context must be current throughout, destructor
 * included, and the getters change GL bindings as they work.
 */
#include "engine/render/GlResourceCache.h"

#include "engine/animation/MeshData.h"
#include "engine/core/Log.h"
#include "engine/render/GlShaderSources.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

#include <algorithm>
#include <set>

namespace engine {

namespace {
// Enough for a smooth mask edge; every GL ES 3 GPU offers four.
constexpr int kTargetSamples = 4;
}  // namespace

// GetBuiltin indexes this list with the Builtin enum's value, so the two must keep the same order.
// The built-in programs start unbuilt and compile on first use; the white texture is made at once,
// so a context must already be current.
GlResourceCache::GlResourceCache(std::string precision, std::string cacheDir)
    : _precision(std::move(precision)),
      _programCache(GetDriverName(), std::move(cacheDir)),
      _builtins{{&kOverlayShader, {}},
                {&kTextShader, {}},
                {&kFallbackShader, {}},
                {&kBillboardShader, {}},
                {&kRimShader, {}}} {
    MakeWhite();
}

// One opaque white texel that stands in wherever GetTextureId has no texture to give. The
// minifying filter must be set: GL's default expects mipmaps, and without them the texture would
// be incomplete and sample as black.
void GlResourceCache::MakeWhite() {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlResourceCache::~GlResourceCache() {
    for (auto& [k, m] : _meshes) Free(m);
    for (auto& [k, t] : _textures) Free(t);
    for (auto& [k, m] : _samples) Free(m);
    for (auto& [k, s] : _spares) Free(s);
    for (auto& [k, p] : _programs)
        if (p.program.id) glDeleteProgram(p.program.id);
    for (BuiltinProgram& b : _builtins)
        if (b.program.id) glDeleteProgram(b.program.id);
    glDeleteTextures(1, &_white);
}

// Buffers 0 to 5 hold vertex attributes and 6 the indices. All seven names are generated even when
// a mesh lacks some attributes, so all seven are deleted. The record is not reset here, unlike in
// the other overloads, so callers drop it straight after.
void GlResourceCache::Free(MeshGpu& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(7, m.buffers);
}

// Plain textures have neither framebuffer nor depth, hence the tests. The reset leaves zero names,
// so freeing the same record twice does nothing.
void GlResourceCache::Free(TextureGpu& t) {
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = TextureGpu{};
}

void GlResourceCache::Free(SamplesGpu& m) {
    if (m.framebuffer) glDeleteFramebuffers(1, &m.framebuffer);
    // GL ignores zero names here, so a record whose buffers were never made passes through
    // unharmed.
    GLuint buffers[] = {m.colour, m.depth};
    glDeleteRenderbuffers(2, buffers);
    m = SamplesGpu{};
}

void GlResourceCache::Free(SpareGpu& s) {
    if (s.texture) glDeleteTextures(1, &s.texture);
    if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
    s = SpareGpu{};
}

namespace {

// The texels start undefined: GetTarget clears them, and a spare is drawn over. Leaves the new
// texture bound.
GLuint MakeTargetTexture(int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Leaves the new framebuffer bound, which callers rely on: the completeness check and GetTarget's
// first clear both act on the bound one.
GLuint MakeFramebuffer(GLuint texture) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return framebuffer;
}

// Colour RGBA8 with 24-bit depth is always complete in GLES 3, so this is a developer's check only:
// on a software WebGL the status call waits for the GPU, 50-200 ms at a pixel ratio of 3.
void WarnIfIncomplete(int width, int height) {
#ifdef POSEWAY_DEVELOPMENT
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Warning("Render texture {0}x{1} is not complete", width, height);
#else
    (void)width;
    (void)height;
#endif
}

}  // namespace

// A changed version rebuilds the whole entry, so a pointer returned earlier must not be kept past
// a later call for the same mesh or a Sweep. Null gives null.
GlResourceCache::MeshGpu* GlResourceCache::GetMesh(const std::shared_ptr<const MeshData>& mesh) {
    if (!mesh) return nullptr;
    auto it = _meshes.find(mesh.get());
    if (it != _meshes.end() && (it->second.source.expired() || it->second.version != mesh->version)) {
        Free(it->second);
        _meshes.erase(it);
        it = _meshes.end();
    }
    if (it != _meshes.end()) return &it->second;

    const MeshData& d = *mesh;
    // The position count rules: an attribute is used only if it has one value per position. With
    // 100 positions and 80 normals, hasNormals is false and attribute 1 stays disabled, so a draw
    // cannot read past the end of a short buffer.
    size_t n = d.positions.size();
    MeshGpu g;
    g.source = mesh;
    g.version = d.version;
    g.count = static_cast<GLsizei>(d.indices.size());
    g.hasNormals = d.normals.size() == n;
    g.hasUVs = d.uvs.size() == n;
    g.hasColors = d.colors.size() == n;
    g.skinned = d.joints.size() == n && d.weights.size() == n;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(7, g.buffers);
    glBindVertexArray(g.vao);
    // The slot is both the index into the buffers and the attribute location, so vertex shaders
    // must declare locations to match. The pointer call stores the currently bound array buffer in
    // the vertex array, so the bind has to come first. Joints take the integer variant, since the
    // other would convert the indices to floats.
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
    // The index buffer binding is part of the vertex array's state, so it is bound while the array
    // is, and the array is released before anything else can bind another index buffer into it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[6]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return &_meshes.emplace(mesh.get(), g).first->second;
}

GLuint GlResourceCache::GetTextureId(const std::shared_ptr<const Texture>& texture) {
    // White covers both a missing texture and a render target with no size, for which GetTarget
    // returns null.
    if (!texture) return _white;
    TextureGpu* t = texture->IsRenderTarget() ? GetTarget(std::static_pointer_cast<const RenderTexture>(texture))
                                              : GetTexture(texture);
    return t ? t->texture : _white;
}

// Unlike a mesh, a texture with a new version keeps its GL name and has its storage filled again.
// Expired entries go first, because a new texture at the same address could carry the same version
// number as the old one.
GlResourceCache::TextureGpu* GlResourceCache::GetTexture(const std::shared_ptr<const Texture>& texture) {
    auto it = _textures.find(texture.get());
    if (it != _textures.end() && it->second.source.expired()) {
        // Another texture now lives where a freed one was.
        Free(it->second);
        _textures.erase(it);
        it = _textures.end();
    }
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
    // GL by default expects rows padded to four bytes. An R8 picture 5 texels wide has rows of 5
    // bytes, which would be read as 8 and come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool r8 = texture->GetFormat() == Texture::Format::R8;
    // A 5 by 3 picture needs 15 bytes as R8 and 60 as RGBA. With fewer than that, null is passed,
    // which allocates the texture with undefined contents instead of reading past the vector. The
    // cast comes first so that the product is worked out in size_t.
    size_t need = static_cast<size_t>(t.width) * t.height * (r8 ? 1 : 4);
    const std::vector<uint8_t>& pixels = texture->GetPixelsToUpload();
    const void* data = pixels.size() >= need ? pixels.data() : nullptr;
    glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, t.width, t.height, 0, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                 data);
    // Must follow the upload, as data points into those pixels. GL has copied them by now, and the
    // version recorded above prevents another upload until it changes.
    texture->LetPixelsGo();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &t;
}

// Reuse depends on size, not version, since the picture comes from drawing. A resize therefore
// replaces the texture, framebuffer and depth, and the old picture is lost.
GlResourceCache::TextureGpu* GlResourceCache::GetTarget(const std::shared_ptr<const RenderTexture>& target) {
    auto it = _textures.find(target.get());
    if (it != _textures.end() && !it->second.source.expired() && it->second.framebuffer &&
        it->second.width == target->GetWidth() && it->second.height == target->GetHeight())
        return &it->second;
    if (it != _textures.end()) {
        Free(it->second);
        _textures.erase(it);
    }
    // Tested after the old entry is freed, so a target shrunk to nothing also gives up its GPU
    // memory.
    if (target->GetWidth() <= 0 || target->GetHeight() <= 0) return nullptr;
    TextureGpu t;
    t.source = target;
    t.width = target->GetWidth();
    t.height = target->GetHeight();
    t.texture = MakeTargetTexture(t.width, t.height);
    t.framebuffer = MakeFramebuffer(t.texture);
    WarnIfIncomplete(t.width, t.height);
    // A new target starts transparent, whether or not a camera draws into it this frame.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Making a target leaves the default framebuffer bound, so callers bind the one they draw into
    // after this call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return &_textures.emplace(target.get(), t).first->second;
}

// Depth is added the first time it is asked for and then stays until the target is freed. The
// early return binds nothing, so callers must bind the result themselves.
GLuint GlResourceCache::GetFramebufferWithDepth(TextureGpu& target) {
    if (target.depth) return target.framebuffer;
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width, target.height);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    WarnIfIncomplete(target.width, target.height);
    return target.framebuffer;
}

// The bake draws over every texel of the spare, so what it held before never shows.
GLuint GlResourceCache::GetSpareFramebuffer(const TextureGpu& target) {
    // One spare serves every target of this size, so its picture must be taken before another
    // target of that size is baked. The lookup inserts an empty record when there is none, which
    // the next test fills.
    SpareGpu& spare = _spares[{target.width, target.height}];
    if (!spare.texture) {
        spare.texture = MakeTargetTexture(target.width, target.height);
        spare.framebuffer = MakeFramebuffer(spare.texture);
        WarnIfIncomplete(target.width, target.height);
    }
    return spare.framebuffer;
}

// Each keeps its framebuffer, and with it the target's depth buffer; only the pictures move.
void GlResourceCache::TakeSpare(TextureGpu& target) {
    auto it = _spares.find({target.width, target.height});
    if (it == _spares.end() || !it->second.texture) return;
    SpareGpu& spare = it->second;
    // If the target holds texture 7 and the spare 9, the target now has 9 and the spare 7. Both
    // framebuffers must then be attached anew, or drawing into the target would land in the
    // spare's picture. Texture ids fetched for this target earlier are out of date afterwards.
    std::swap(target.texture, spare.texture);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, spare.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, spare.texture, 0);
}

// Returns 0 where multisampling cannot be had. Zero also names the default framebuffer, so callers
// must test for it before binding. The entry is added before the attempt, so a size that failed is
// neither tried nor warned about again while its entry lasts.
GLuint GlResourceCache::GetSamples(int width, int height) {
    auto [it, added] = _samples.try_emplace({width, height});
    SamplesGpu& m = it->second;
    if (!added) return m.framebuffer;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    int n = std::min(kTargetSamples, static_cast<int>(most));
    if (n < 2) return 0;
    glGenRenderbuffers(1, &m.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m.colour);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &m.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &m.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("Render textures of {0}x{1} cannot take {2} samples a texel: their edges are drawn without", width,
                     height, n);
        // The reset makes the framebuffer 0, which is then returned and remembered as the answer
        // for this size.
        Free(m);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return m.framebuffer;
}

// Falls back to the built-in program when there is no material, no shader or no successful build.
// The result can still be null, if the fallback itself does not build.
const GlProgram* GlResourceCache::GetProgram(const Material* material) {
    const auto& shader = material ? material->GetShader() : nullptr;
    if (!shader) return GetBuiltin(Builtin::Fallback);
    auto it = _programs.find(shader.get());
    if (it != _programs.end() && it->second.source.expired()) {
        if (it->second.program.id) glDeleteProgram(it->second.program.id);
        _programs.erase(it);
        it = _programs.end();
    }
    if (it == _programs.end()) {
        ProgramGpu p;
        p.source = shader;
        // A failed build is stored too, so a broken shader is not compiled again on each request.
        p.ok = BuildProgram(p.program, *shader, _precision, _programCache);
        // Built-in and material programs draw from one counter, so no two share a number. Reload
        // keeps these numbers.
        p.program.order = ++_programsBuilt;
        it = _programs.emplace(shader.get(), std::move(p)).first;
    }
    return it->second.ok ? &it->second.program : GetBuiltin(Builtin::Fallback);
}

const GlProgram* GlResourceCache::GetBuiltin(Builtin which) {
    BuiltinProgram& b = _builtins[static_cast<int>(which)];
    // State 0 means not tried, 1 built and -1 failed. A failure stays, so the warning comes once
    // and callers get null from then on.
    if (b.state == 0) {
        const GlShaderSource& s = *b.source;
        b.state = BuildProgram(b.program, s.vertex, s.fragment, s.name, _precision, _programCache) ? 1 : -1;
        b.program.order = ++_programsBuilt;
        if (b.state < 0)
            Log::Warning("The renderer's own {0} shader does not build; what it draws is left out", s.name);
    }
    return b.state > 0 ? &b.program : nullptr;
}

void GlResourceCache::Sweep() {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (it->second.source.expired()) {
            Free(it->second);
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
    // Has to come last: it reads the remaining textures to learn which sizes are still in use.
    SweepSizes();
}

// A resized screen or a changed render scale leaves sizes behind that no target draws at any more.
void GlResourceCache::SweepSizes() {
    // Only entries with a framebuffer count, so a plain texture keeps no size alive. If the sole
    // 1280 by 720 target becomes 640 by 360, the buffers for 1280 by 720 are freed here.
    std::set<std::pair<int, int>> used;
    for (auto& [k, t] : _textures)
        if (t.framebuffer) used.insert({t.width, t.height});
    auto sweep = [&](auto& bySize) {
        for (auto it = bySize.begin(); it != bySize.end();) {
            if (used.count(it->first)) {
                ++it;
                continue;
            }
            Free(it->second);
            it = bySize.erase(it);
        }
    };
    sweep(_samples);
    sweep(_spares);
}

// What the lost context took is forgotten, not deleted.
void GlResourceCache::Reload() {
    // The old names mean nothing in the new context, and deleting them could hit objects that have
    // since been given the same numbers. These four maps fill again as the getters are called.
    _meshes.clear();
    _textures.clear();
    _samples.clear();
    _spares.clear();
    // Programs are rebuilt here instead of on their next use. Those that failed before are not
    // tried again and keep using the fallback.
    for (auto it = _programs.begin(); it != _programs.end();) {
        auto shader = it->second.source.lock();
        if (!shader) {
            it = _programs.erase(it);
            continue;
        }
        ProgramGpu& p = it->second;
        int order = p.program.order;
        // Clears the old id and whatever else was stored with the old program before building; the
        // order number is saved around it because the reset would wipe it.
        p.program = GlProgram{};
        if (p.ok) {
            p.ok = BuildProgram(p.program, *shader, _precision, _programCache);
        }
        p.program.order = order;
        ++it;
    }
    for (BuiltinProgram& b : _builtins) {
        int order = b.program.order;
        b.program = GlProgram{};
        // Built-ins not yet used stay at 0 and compile on first use as before; failed ones stay
        // failed.
        if (b.state > 0) {
            const GlShaderSource& s = *b.source;
            b.state = BuildProgram(b.program, s.vertex, s.fragment, s.name, _precision, _programCache) ? 1 : -1;
        }
        b.program.order = order;
    }
    // Overwrites the old name without deleting it, as that went with the lost context.
    MakeWhite();
}

}  // namespace engine

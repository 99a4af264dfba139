#pragma once
// Internal to the GL renderer: the GPU copies of what it draws with - mesh
// buffers, textures, render targets, and programs for content shaders and for
// its own built-in ones - made when first drawn with, remade when their source
// changes and freed by Sweep once nobody holds the source; all made again from
// those sources by Reload when the context lost them. Needs the GL context
// current for its whole life. Not a loader: the sources come from content.
#include "engine/render/GlProgram.h"
#include "engine/render/ProgramCache.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {

struct GlShaderSource;
struct MeshData;
class Material;
class RenderTexture;
class Shader;
class Texture;

class GlResourceCache {
public:
    struct MeshGpu {
        std::weak_ptr<const MeshData> source;
        uint64_t version = 0;
        GLuint vao = 0, buffers[7] = {0};
        GLsizei count = 0;
        bool hasNormals = false, hasUVs = false, hasColors = false, skinned = false;
    };
    struct TextureGpu {
        std::weak_ptr<const Texture> source;
        uint64_t version = 0;
        // A target's depth buffer is made only when a camera draws straight into it.
        GLuint texture = 0, framebuffer = 0, depth = 0;
        int width = 0, height = 0;
    };
    // The renderer's own programs, built when first drawn with: a start-up compiles only what
    // its first frame needs.
    enum class Builtin { Overlay, Text, Fallback, Billboard, Rim };

    // `precision` is the fragment stages' precision statement; `cacheDir` where program binaries
    // are kept (none when empty).
    GlResourceCache(std::string precision, std::string cacheDir);
    ~GlResourceCache();
    GlResourceCache(const GlResourceCache&) = delete;
    GlResourceCache& operator=(const GlResourceCache&) = delete;

    MeshGpu* GetMesh(const std::shared_ptr<const MeshData>& mesh);
    TextureGpu* GetTexture(const std::shared_ptr<const Texture>& texture);
    // Null for a target of no size.
    TextureGpu* GetTarget(const std::shared_ptr<const RenderTexture>& target);
    // A framebuffer of four samples a pixel (with depth) for cameras to draw a target of this
    // size into before it is resolved into the target; one for every target of that size, so it
    // holds nothing from one draw to the next. 0 where the GPU cannot.
    GLuint GetSamples(int width, int height);
    // The target's framebuffer with a depth buffer, for a camera that draws into it without the
    // shared samples; the depth buffer is made on first ask.
    GLuint GetFramebufferWithDepth(TextureGpu& target);
    // A target with a rim bakes into a spare picture of its size and then takes it for its own,
    // leaving its old picture as the spare: one spare for every target of that size.
    GLuint GetSpareFramebuffer(const TextureGpu& target);
    void TakeSpare(TextureGpu& target);
    // The texture to sample for `texture`, white when there is none.
    GLuint GetTextureId(const std::shared_ptr<const Texture>& texture);
    GLuint GetWhite() const { return _white; }
    // The material's program, or the fallback when it has no shader or it does not build;
    // null only when neither builds.
    const GlProgram* GetProgram(const Material* material);
    // Null when it does not build (warned once).
    const GlProgram* GetBuiltin(Builtin which);
    // Frees the GPU copies of meshes, textures and shaders nobody holds any more, and the samples
    // and spares of a size no target has any more.
    void Sweep();
    // Forgets every GPU copy, which a lost context took with it, and makes them again from their
    // sources: programs at once, in the order they were first built (draws sort by it), the rest
    // when next drawn with. Render targets come back transparent.
    void Reload();

private:
    struct ProgramGpu {
        std::weak_ptr<const Shader> source;
        GlProgram program;
        bool ok = false;
    };
    struct BuiltinProgram {
        const GlShaderSource* source;
        GlProgram program;
        int state = 0;  // 0 not built yet, 1 built, -1 does not build
    };
    struct SamplesGpu {
        GLuint framebuffer = 0, colour = 0, depth = 0;
    };
    struct SpareGpu {
        GLuint texture = 0, framebuffer = 0;
    };
    static void Free(MeshGpu& m);
    static void Free(TextureGpu& t);
    static void Free(SamplesGpu& m);
    static void Free(SpareGpu& s);
    // Frees the samples and spares of sizes no render target has.
    void SweepSizes();
    void MakeWhite();

    std::string _precision;
    ProgramCache _programCache;
    GLuint _white = 0;
    std::map<const MeshData*, MeshGpu> _meshes;
    std::map<const Texture*, TextureGpu> _textures;
    std::map<const Shader*, ProgramGpu> _programs;
    std::map<std::pair<int, int>, SamplesGpu> _samples;  // by size
    std::map<std::pair<int, int>, SpareGpu> _spares;     // by size
    BuiltinProgram _builtins[5];                         // by Builtin
    int _programsBuilt = 0;
};

}  // namespace engine

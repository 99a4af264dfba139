#pragma once
// Internal to the renderer: the OpenGL ES 3.0 implementation of Renderer.
// A frame gathers what draws from the renderer's lists, culls it once per
// view, then draws the render-texture cameras, the screen's cameras (into a
// smaller picture stretched over the screen at a render scale below 1, and
// through samples of their own where the screen has none) and
// the overlay (the passes, in GlPasses.cpp). The GPU copies of what it draws
// with live in GlResourceCache. Not for the game: it sees only Renderer.
#include "engine/render/BillboardRenderer.h"
#include "engine/render/GlResourceCache.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class MeshSource;
class MeshSourceList;
class Node;
class RenderTexture;

std::unique_ptr<Renderer> CreateGlRenderer(World& world, GpuContext& gpu);

// The float precision of fragment stages on the GL renderer named so ("highp" or "mediump").
const char* FloatPrecisionFor(std::string_view glRenderer);

class GlRenderer final : public Renderer {
public:
    GlRenderer(World& world, GpuContext& gpu);
    ~GlRenderer() override;
    bool IsNull() const override { return false; }
    void Render() override;
    std::vector<uint8_t> ReadScreen(int& width, int& height) override;
    void ReloadGpu() override;

private:
    using MeshGpu = GlResourceCache::MeshGpu;
    using TextureGpu = GlResourceCache::TextureGpu;
    using Builtin = GlResourceCache::Builtin;

    struct SlotOrder {
        uint64_t version = 0;  // the frame it was made in: sources come and go without telling the renderers
        std::vector<const MeshSource*> sources;
    };
    struct MeshItem {
        MeshSource* source;
        const Material* material;
        const Node* node;  // the owning renderer's node: its layer filters
        size_t order;
        // Worked out once a frame when first needed, shared by every camera.
        int boxState = 0;                // 0 not yet, 1 known, -1 none (nothing to cull by)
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
        const Camera* camera;
        glm::ivec2 size;
        glm::mat4 viewProj;
        uint64_t id;  // never 0, never reused
    };
    struct BillboardItem {
        BillboardRenderer* renderer;
        std::vector<Billboard> quads;
    };
    struct LightState {
        glm::vec3 direction{0.35f, -0.8f, 0.5f};
        glm::vec3 color{1, 0.97f, 0.92f};
        glm::vec3 ambient{0.55f, 0.6f, 0.7f};
    };

    void MakeStreams();

    // The frame (GlRenderer.cpp).
    void Collect();
    size_t SlotOf(MeshRenderer& owner, const MeshSource& source);
    uint64_t Signature(const Camera& camera, const View& view);
    bool IsOutside(MeshItem& item, const View& view);
    bool IsOutside(TextItem& item, const View& view);
    bool IsOutsideNow(MeshItem& item, const glm::mat4& viewProj);
    bool IsOutsideNow(TextItem& item, const glm::mat4& viewProj);
    void FindSeenTargets(glm::ivec2 screen, const DrawList2D* overlay);
    uint64_t Hash(MeshItem& item);
    glm::mat4 ViewProjection(const Camera& camera, glm::ivec2 size) const;
    View ViewOf(const Camera& camera, glm::ivec2 size);
    void DrawScaled(GLuint texture, glm::ivec2 screen);

    // The passes (GlPasses.cpp).
    void ClearScreen(GLuint framebuffer, glm::ivec2 size);
    void DrawCamera(Camera& camera, GLuint framebuffer, glm::ivec2 size);
    void DrawMesh(const MeshItem& item, const glm::mat4& viewProj, const glm::vec3& cameraPos);
    void DrawText(TextMesh& text, const glm::mat4& viewProj);
    void DrawBillboards(const BillboardItem& item, const glm::mat4& viewProj, const glm::mat4& view);
    void DrawOverlay(const DrawList2D& list, glm::ivec2 size);
    void ResolveSamples(GLuint samples, const TextureGpu& target);
    void BakeRim(TextureGpu& target, int rim);
    void BindMaterial(const GlProgram& p, const Material& m);
    void SetState(BlendMode blend, CullMode cull, bool depthTest);
    void UseProgram(GLuint id);

    GpuContext& _gpu;
    GlResourceCache _resources;
    GLuint _overlayVao = 0, _overlayVbo = 0, _overlayIbo = 0;
    GLuint _textVao = 0, _textVbo = 0, _billboardVao = 0, _quadVao = 0, _quadVbo = 0;
    std::vector<float> _textVertices;
    std::shared_ptr<RenderTexture> _scaled;  // what the screen's cameras draw into when not straight to the screen

    // Gathered once per frame from the renderer's lists, filtered per camera.
    MeshSourceList* _sources = nullptr;
    std::unordered_map<const Node*, MeshRenderer*> _owners;  // every mesh renderer by its node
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
    uint64_t _pass = 0;  // counts camera passes, for the per-pass uniforms
    bool _warnedJoints = false;
    GLsync _frameFence = nullptr;  // the last frame's end
#ifdef POSEWAY_DEVELOPMENT
    int _glErrorsReported = 0;  // a driver that keeps failing warns a few times, not every frame
#endif
};

}  // namespace engine

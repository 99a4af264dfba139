#pragma once
// The renderer: a world module that, in the frame's Render hook, draws every
// enabled Camera (render-texture cameras first, then by depth) and then the
// screen overlay's DrawList2D in screen pixels (origin bottom-left, alpha
// blended). Attached with a GPU context it draws with OpenGL ES 3.0; without
// one it is the null renderer, which draws nothing and needs no GL.
// Not a scene graph and not a UI: it only reads components.
//
// Float precision of fragment shaders is chosen once, from the GL renderer
// string at start: highp on software rasterisers (Mesa's llvmpipe and
// softpipe emulate 16-bit floats, which costs them about half the frame),
// mediump everywhere else (a phone's GPU, where mediump is the fast one).
#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"
#include "engine/scene/ComponentList.h"
#include "engine/scene/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class GpuContext;
class Camera;
class Light;
class MeshRenderer;
class TextMesh;
class BillboardRenderer;
class Shader;

// Builds a content shader as a draw would, in `gpu`'s context, and throws the
// ContentError that its first draw would: for checking content without playing.
void CheckShaderBuilds(GpuContext& gpu, const Shader& shader);

class Renderer : public WorldModule {
public:
    // Attached by world.AttachModule<Renderer>(gpu); `gpu` null gives the null renderer.
    // The GL context must be current and outlive the world.
    ~Renderer() override;

    virtual bool IsNull() const = 0;
    // Called by the Render hook; callable directly too (tests, a paused frame).
    virtual void Render() = 0;
    // The screen as last drawn: RGBA rows from the top, width * height * 4 bytes.
    // Read before the buffers are swapped. The null renderer has no screen: empty, 0 x 0.
    virtual std::vector<uint8_t> ReadScreen(int& width, int& height) = 0;
    // For a GL context that was lost and restored, which took every GL object the renderer made: it
    // forgets them and makes them again from what is in memory (meshes, textures, font atlases,
    // shaders); every render texture is drawn anew. The context must be current.
    virtual void ReloadGpu() = 0;

    // The overlay to draw over the cameras each frame (the UI's list), or none.
    void SetOverlay(std::function<const DrawList2D&()> overlay) { _overlay = std::move(overlay); }
    // The font of text labels that name none: given, or loaded when a label first needs it (which
    // keeps its atlas out of a start that shows no label).
    void SetDefaultFont(std::shared_ptr<const Font> font) {
        _defaultFont = std::move(font);
        _loadDefaultFont = nullptr;
    }
    void SetDefaultFontLoader(std::function<std::shared_ptr<const Font>()> load) {
        _defaultFont = nullptr;
        _loadDefaultFont = std::move(load);
    }
    const std::shared_ptr<const Font>& GetDefaultFont() const {
        if (_loadDefaultFont) {
            _defaultFont = _loadDefaultFont();
            _loadDefaultFont = nullptr;
        }
        return _defaultFont;
    }
    // On: a render-texture camera draws only in frames where something the screen shows samples its
    // texture (directly, or through another such texture); until then it waits, still dirty, and counts
    // as skipped. A start then draws no picture nobody sees. Off (the default): every camera draws.
    void SetDrawOnlySeenTargets(bool on) { _onlySeenTargets = on; }
    // The screen's cameras draw into a picture of this fraction of the screen's size, which is then
    // stretched over the screen; the overlay still draws at the screen's full size, so text stays
    // sharp. 1 (the default) draws them straight to the screen. Taken within (0, 1].
    void SetRenderScale(float scale) { _renderScale = scale > 0 && scale < 1 ? scale : 1; }
    float GetRenderScale() const { return _renderScale; }

    struct Stats {
        int cameras = 0;  // cameras drawn in the last frame
        int skipped = 0;  // render-only-when-dirty cameras left as they were
        int drawCalls = 0;
    };
    const Stats& GetStats() const { return _stats; }

    // What draws and films, kept as components come and go, so that a frame
    // walks these lists rather than the scene tree. Cameras, lights, labels and
    // billboards are listed while enabled; a MeshRenderer from Awake to its
    // destruction, because a disabled one still hides the meshes it claims.
    // The components call these themselves.
    static void Track(Camera& c, bool on);
    static void Track(Light& c, bool on);
    static void Track(TextMesh& c, bool on);
    static void Track(BillboardRenderer& c, bool on);
    static void Track(MeshRenderer& c, bool on);

protected:
    explicit Renderer(World& world) : _world(world) {}
    World& _world;
    std::function<const DrawList2D&()> _overlay;
    mutable std::shared_ptr<const Font> _defaultFont;
    mutable std::function<std::shared_ptr<const Font>()> _loadDefaultFont;
    Stats _stats;
    bool _onlySeenTargets = false;
    float _renderScale = 1;
    ComponentList<Camera> _cameraList;
    ComponentList<Light> _lightList;
    ComponentList<TextMesh> _textList;
    ComponentList<BillboardRenderer> _billboardList;
    ComponentList<MeshRenderer> _meshRendererList;
    // Bumped when the mesh renderers change, so that what is cached by them is redone.
    uint64_t _meshRenderersVersion = 0;

private:
    friend class World;
    static std::unique_ptr<Renderer> Create(World& world, GpuContext* gpu);
    void Gather();
    rx::Subscription _hook;
};

}  // namespace engine

/*
 * Chooses the renderer, hooks it into the frame and keeps the component lists that drawing walks.
 * Create builds the GL or the null renderer, has the GL one gather the components that already
 * exist, then subscribes Render to the frame hook. From then on components report themselves
 * through Track. A null renderer's lists stay empty.
 */
#include "engine/render/Renderer.h"

#include "engine/render/GlRenderer.h"

#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(World& world) : Renderer(world) {}
    bool IsNull() const override { return true; }
    void Render() override {}
    void ReloadGpu() override {}
    std::vector<uint8_t> ReadScreen(int& width, int& height) override {
        width = height = 0;
        return {};
    }
};

}  // namespace

// Does nothing while the world has no renderer; Gather picks up such components if a GL renderer
// is created later. The other overloads follow the same rule.
void Renderer::Track(Camera& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) r->_cameraList.Set(c, on);
}
void Renderer::Track(Light& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) r->_lightList.Set(c, on);
}
void Renderer::Track(TextMesh& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) r->_textList.Set(c, on);
}
void Renderer::Track(BillboardRenderer& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) r->_billboardList.Set(c, on);
}
void Renderer::Track(MeshRenderer& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) {
        r->_meshRendererList.Set(c, on);
        ++r->_meshRenderersVersion;
    }
}

std::unique_ptr<Renderer> Renderer::Create(World& world, GpuContext* gpu) {
    std::unique_ptr<Renderer> r = gpu ? CreateGlRenderer(world, *gpu) : std::make_unique<NullRenderer>(world);
    if (gpu) r->Gather();
    // The bare pointer stays valid when r is returned, since only ownership moves.
    r->_hook = world.AddHook(FrameHook::Render, [p = r.get()] { p->Render(); });
    return r;
}

// Components that were there before the renderer. A mesh renderer counts from
// Awake, which an active node has had; the others while enabled.
void Renderer::Gather() {
    auto enabled = [](const Component& c) { return c.IsEnabled(); };
    _meshRendererList.Fill(_world, [](const MeshRenderer&) { return true; });
    // Filling the list bypasses Track, so the version has to be bumped here too.
    ++_meshRenderersVersion;
    _cameraList.Fill(_world, enabled);
    _lightList.Fill(_world, enabled);
    _textList.Fill(_world, enabled);
    _billboardList.Fill(_world, enabled);
}

Renderer::~Renderer() = default;

}  // namespace engine

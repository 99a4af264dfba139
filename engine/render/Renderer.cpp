#include "engine/render/Renderer.h"

#include "engine/render/GlRenderer.h"

#include "engine/animation/MeshData.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {
namespace {

class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(World& world) : Renderer(world) {}
    bool IsNull() const override { return true; }
    void Render() override {}
    std::vector<uint8_t> ReadScreen(int& width, int& height) override {
        width = height = 0;
        return {};
    }
};

template <class T>
void Set(std::vector<T*>& list, T& item, bool on) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (on && it == list.end()) list.push_back(&item);
    if (!on && it != list.end()) list.erase(it);
}

// Components that were there before the renderer: one walk at attach time.
void Gather(Node& node) {
    if (!node.IsActiveInHierarchy()) return;
    for (auto& c : node.GetAllComponents()) {
        Component* comp = c.get();
        if (auto* r = dynamic_cast<MeshRenderer*>(comp)) Renderer::Track(*r, true);
        if (!comp->IsEnabled()) continue;
        if (auto* cam = dynamic_cast<Camera*>(comp)) Renderer::Track(*cam, true);
        if (auto* l = dynamic_cast<Light*>(comp)) Renderer::Track(*l, true);
        if (auto* t = dynamic_cast<TextMesh*>(comp)) Renderer::Track(*t, true);
        if (auto* b = dynamic_cast<BillboardRenderer*>(comp)) Renderer::Track(*b, true);
    }
    for (auto& child : node.GetChildren()) Gather(*child);
}

}  // namespace

void Renderer::Track(Camera& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) Set(r->_cameraList, c, on);
}
void Renderer::Track(Light& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) Set(r->_lightList, c, on);
}
void Renderer::Track(TextMesh& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) Set(r->_textList, c, on);
}
void Renderer::Track(BillboardRenderer& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) Set(r->_billboardList, c, on);
}
void Renderer::Track(MeshRenderer& c, bool on) {
    if (auto* r = c.GetWorld().GetModule<Renderer>(); r && !r->IsNull()) {
        Set(r->_meshRendererList, c, on);
        ++r->_meshRenderersVersion;
    }
}

Renderer& Renderer::Attach(World& world, GpuContext* gpu) {
    std::unique_ptr<Renderer> r = gpu ? CreateGlRenderer(world, *gpu) : std::make_unique<NullRenderer>(world);
    Renderer& ref = world.SetModule<Renderer>(std::move(r));
    if (gpu) Gather(world.GetRoot());
    ref._hook = world.AddHook(FrameHook::Render, [&ref] { ref.Render(); });
    return ref;
}

Renderer::~Renderer() {
    if (_hook) _world.RemoveHook(_hook);
}

}  // namespace engine

#include "engine/render/Renderer.h"

#include "engine/render/GlRenderer.h"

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

}  // namespace

Renderer& Renderer::Attach(World& world, GpuContext* gpu) {
    std::unique_ptr<Renderer> r = gpu ? CreateGlRenderer(world, *gpu) : std::make_unique<NullRenderer>(world);
    Renderer& ref = world.SetModule<Renderer>(std::move(r));
    ref._hook = world.AddHook(FrameHook::Render, [&ref] { ref.Render(); });
    return ref;
}

Renderer::~Renderer() {
    if (_hook) _world.RemoveHook(_hook);
}

}  // namespace engine

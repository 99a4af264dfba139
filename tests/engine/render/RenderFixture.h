#pragma once
// An offscreen GL ES context, a world with the GL renderer and the content
// loader, and helpers to build small scenes and read pixels back.
#include "app/platform/Platform.h"
#include "engine/animation/MeshData.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace render_test {

struct Pixel {
    int r, g, b, a;
};

// Sets an environment variable for its lifetime, so that a failed assertion
// does not leave it set for what runs next; then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name.c_str(), _old->c_str(), 1);
        else
            unsetenv(_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::optional<std::string> _old;
};

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 96;

    void SetUp() override {
        app::PlatformOptions o;
        o.offscreen = true;
        o.width = kWidth;
        o.height = kHeight;
        std::string error;
        platform = app::Platform::Create(o, &error);
        ASSERT_NE(platform, nullptr) << error;
        engine::RegisterRenderContent(registry);
        loader = std::make_unique<engine::ContentLoader>(registry, POSEWAY_TEST_CONTENT_DIR);
        world = std::make_unique<engine::World>();
        renderer = &world->AttachModule<engine::Renderer>(platform.get());
    }
    void TearDown() override {
        world.reset();
        loader.reset();
        platform.reset();
    }

    std::shared_ptr<engine::Material> MakeMaterial(const std::string& shader, glm::vec4 color) {
        auto m = std::make_shared<engine::Material>(loader->LoadAsset<engine::Shader>("shaders/" + shader + ".vert"));
        m->SetColor("_Color", color);
        return m;
    }

    // A camera at `position` looking along +z.
    engine::Camera& AddCamera(glm::vec3 position, glm::vec4 background = {0, 0, 1, 1}) {
        auto& n = world->CreateNode("Camera");
        n.SetPosition(position);
        auto& c = n.AddComponent<engine::Camera>();
        c.backgroundColor = background;
        return c;
    }

    engine::MeshRenderer& AddShape(engine::PrimitiveShape shape, glm::vec3 position,
                                   std::shared_ptr<const engine::Material> material, glm::vec3 scale = glm::vec3(1)) {
        auto& n = world->CreateNode("Shape");
        n.SetPosition(position);
        n.SetLocalScale(scale);
        n.AddComponent<engine::PrimitiveMesh>().SetShape(shape);
        auto& r = n.AddComponent<engine::MeshRenderer>();
        r.SetSharedMaterial(std::move(material));
        return r;
    }

    // Runs one frame and reads the screen back.
    void Frame() {
        world->Step(1.0f / 60.0f);
        int w = 0, h = 0;
        pixels = renderer->ReadScreen(w, h);
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }
    // Pixel at x from the left, y from the bottom.
    Pixel At(int x, int y) const {
        size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    void Save(const std::string& path) const { app::WritePng(path, kWidth, kHeight, pixels); }

    std::unique_ptr<app::Platform> platform;
    engine::ContentRegistry registry;
    std::unique_ptr<engine::ContentLoader> loader;
    std::unique_ptr<engine::World> world;
    engine::Renderer* renderer = nullptr;
    std::vector<uint8_t> pixels;
};

}  // namespace render_test

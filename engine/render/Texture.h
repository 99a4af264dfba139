#pragma once
// Textures as CPU pixels plus the GPU object the renderer makes from them on
// first use. Render textures are made by the renderer and have no pixels here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    enum class Format { R8, RGBA8 };

    Texture(int width, int height, Format format, std::vector<uint8_t> pixels)
        : _width(width), _height(height), _format(format), _pixels(std::move(pixels)) {}
    virtual ~Texture();

    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    Format GetFormat() const { return _format; }
    const std::vector<uint8_t>& GetPixels() const { return _pixels; }
    // Changing pixels bumps the version; the renderer re-uploads.
    std::vector<uint8_t>& EditPixels() {
        ++_version;
        return _pixels;
    }
    uint64_t GetVersion() const { return _version; }
    bool IsRenderTarget() const { return _renderTarget; }

    // Renderer-owned GPU state (opaque to everyone else).
    struct GpuState;
    std::unique_ptr<GpuState, void (*)(GpuState*)> gpu{nullptr, [](GpuState*) {}};

protected:
    int _width, _height;
    Format _format;
    std::vector<uint8_t> _pixels;
    uint64_t _version = 1;
    bool _renderTarget = false;
};

}  // namespace engine

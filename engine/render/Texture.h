#pragma once
// Textures as CPU pixels plus the GPU object the renderer makes from them on
// first use. Render textures are made by the renderer and have no pixels here.
#include <cstdint>
#include <functional>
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
    // Empty while let go (see SetRemake).
    const std::vector<uint8_t>& GetPixels() const { return _pixels; }
    // Changing pixels bumps the version; the renderer re-uploads. Edited pixels cannot be remade.
    std::vector<uint8_t>& EditPixels() {
        ++_version;
        _remake = nullptr;
        return _pixels;
    }
    // Pixels that can be made again need not stay in memory beside their GPU copy: the renderer
    // lets them go once uploaded and asks for them again only when it must upload anew.
    void SetRemake(std::function<std::vector<uint8_t>()> remake) { _remake = std::move(remake); }
    // The pixels to upload, remade first when they were let go.
    const std::vector<uint8_t>& GetPixelsToUpload() const;
    // Lets the pixels go when they can be remade.
    void LetPixelsGo() const;
    uint64_t GetVersion() const { return _version; }
    bool IsRenderTarget() const { return _renderTarget; }

    // Renderer-owned GPU state (opaque to everyone else).
    struct GpuState;
    std::unique_ptr<GpuState, void (*)(GpuState*)> gpu{nullptr, [](GpuState*) {}};

protected:
    int _width, _height;
    Format _format;
    mutable std::vector<uint8_t> _pixels;  // a copy of what the remake gives, when there is one
    std::function<std::vector<uint8_t>()> _remake;
    uint64_t _version = 1;
    bool _renderTarget = false;
};

}  // namespace engine

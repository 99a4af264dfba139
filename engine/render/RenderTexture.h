#pragma once
// A texture that cameras draw into: colour (RGBA8) plus a depth buffer, made
// on the GPU by the renderer. It has no CPU pixels; materials sample it like
// any texture. Not a screen capture.
#include "engine/render/Texture.h"

namespace engine {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height) : Texture(width, height, Format::RGBA8, {}) { _renderTarget = true; }
};

}  // namespace engine

#pragma once
// A texture that cameras draw into: colour (RGBA8) plus a depth buffer, made
// on the GPU by the renderer. It has no CPU pixels; materials sample it like
// any texture. Not a screen capture.
//
// A camera that clears it draws with four samples a texel where the GPU
// offers them, resolved before anything samples it: at an edge of what was
// drawn, alpha is how much of the texel is covered, so a figure's outline
// lies between texels instead of on their steps.
//
// With a rim of n texels, each time a camera has drawn into it the renderer
// bakes the ring around what was drawn into the red channel: how much of the
// picture's alpha lies n texels away (in any of eight directions) but not
// here. Alpha and the other channels stay as drawn. A shader outlining a
// cut-out figure then takes one sample a fragment instead of nine.
#include "engine/render/Texture.h"

namespace engine {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int rim = 0) : Texture(width, height, Format::RGBA8, {}), _rim(rim) {
        _renderTarget = true;
    }
    int GetRim() const { return _rim; }

private:
    int _rim;
};

}  // namespace engine

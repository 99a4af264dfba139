#pragma once
// Content's bounds on the render scale (see Renderer::SetRenderScale) where
// the driver adapts it to the measured frame time, read from a settings file
// such as settings/render.json: {"renderScale": [floor, ceiling]}, both within
// (0, 1], the floor at most the ceiling. Not the adaptation itself
// (RenderScaleGovernor).
#include <string>

namespace engine {

class ContentLoader;

struct RenderScaleRange {
    float floor = 1;
    float ceiling = 1;
};

// Throws ContentError naming the file, the place and what was expected.
RenderScaleRange LoadRenderScaleRange(const ContentLoader& loader, const std::string& path);

}  // namespace engine

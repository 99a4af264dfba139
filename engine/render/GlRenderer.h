#pragma once
// Internal to the renderer: the OpenGL ES 3.0 implementation of Renderer.
#include "engine/render/Renderer.h"

#include <memory>

namespace engine {

std::unique_ptr<Renderer> CreateGlRenderer(World& world, GpuContext& gpu);

}  // namespace engine

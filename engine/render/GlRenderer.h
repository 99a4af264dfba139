#pragma once
// Internal to the renderer: the OpenGL ES 3.0 implementation of Renderer.
#include "engine/render/Renderer.h"

#include <memory>
#include <string_view>

namespace engine {

std::unique_ptr<Renderer> CreateGlRenderer(World& world, GpuContext& gpu);

// The float precision of fragment stages on the GL renderer named so ("highp" or "mediump").
const char* FloatPrecisionFor(std::string_view glRenderer);

}  // namespace engine

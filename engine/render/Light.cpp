/*
 * Reports each light to Renderer's tracking when enabled and again when disabled.
 */
#include "engine/render/Light.h"

#include "engine/render/Renderer.h"

namespace engine {

void Light::OnEnable() { Renderer::Track(*this, true); }
void Light::OnDisable() { Renderer::Track(*this, false); }

}  // namespace engine

/*
 * Lists a billboard component with the renderer while enabled and unlists it when disabled.
 */
#include "engine/render/BillboardRenderer.h"

#include "engine/render/Renderer.h"

namespace engine {

void BillboardRenderer::OnEnable() { Renderer::Track(*this, true); }
void BillboardRenderer::OnDisable() { Renderer::Track(*this, false); }

}  // namespace engine

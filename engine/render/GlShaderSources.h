#pragma once
// Internal to the GL renderer: the sources of its own programs, built in
// because it draws the overlay, labels, billboards and rims with no content
// at hand, and needs a plain lit fallback for meshes whose shader fails.
// Not content shaders: those come from Shader assets.

namespace engine {

struct GlShaderSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

extern const GlShaderSource kOverlayShader;
extern const GlShaderSource kTextShader;
extern const GlShaderSource kBillboardShader;
// Bakes a render texture's rim (see RenderTexture.h), drawn over the whole target at texel centres.
extern const GlShaderSource kRimShader;
// For renderers without a material or whose shader does not build: plain lit colour.
extern const GlShaderSource kFallbackShader;

}  // namespace engine

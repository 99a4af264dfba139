#pragma once
// Rendering: meshes and skinned meshes (MeshRenderer), materials with shared
// and per-renderer copies (Material), cameras into the screen or render
// textures (Camera, RenderTexture), one directional light (Light), 3D text
// labels (TextMesh), built-in shapes (PrimitiveMesh) and the Renderer module.
// This header registers them with the content loader; include the others for use.
namespace engine {

class ContentRegistry;

// Components: MeshRenderer (material, materials), Camera, Light, TextMesh,
// PrimitiveMesh. Assets: material (.json), render texture (.json),
// texture (.png/.jpg), shader (content/shaders/NAME.vert + .frag), font (.ttf).
void RegisterRenderContent(ContentRegistry& registry);

}  // namespace engine

#pragma once
// A GPU program as GLSL ES 3.00 source (a vertex and a fragment stage), named
// after its files under content/shaders/. The renderer compiles it on first
// use; nothing here touches GL.
//
// Fragment stages declare no float precision: the renderer puts one after the
// #version line (see Renderer.h). A shader that declares its own keeps it.
//
// What the renderer gives every shader (use what you need):
//   in: location 0 a_Position (vec3), 1 a_Normal (vec3), 2 a_UV (vec2),
//       3 a_Color (vec4, white when the mesh has none), 4 a_Joints (uvec4),
//       5 a_Weights (vec4)
//   uniform mat4 u_Model, u_ViewProj; mat3 u_NormalMatrix; vec3 u_CameraPos;
//   uniform int u_Skinned; vec4 u_Joints[192] (three rows of each joint's
//       world matrix, up to 64 joints; skinned vertices come out in world space)
//   uniform vec3 u_LightDir (the direction light travels), u_LightColor, u_Ambient;
//   uniform vec4 u_BaseColor (the mesh's own colour); float u_Time
// Material properties are uniforms named as the property ("_Color"). Unset
// ones read white (vec4), 1 (float), 0 (int) or a white texture.
#include <memory>
#include <string>

namespace engine {

class Shader {
public:
    Shader(std::string name, std::string vertexSource, std::string fragmentSource, std::string path = {})
        : _name(std::move(name)),
          _vertex(std::move(vertexSource)),
          _fragment(std::move(fragmentSource)),
          _path(std::move(path)) {}

    const std::string& GetName() const { return _name; }
    // The content path of both files without extension ("shaders/toon"), for errors.
    const std::string& GetPath() const { return _path; }
    const std::string& GetVertexSource() const { return _vertex; }
    const std::string& GetFragmentSource() const { return _fragment; }

private:
    std::string _name, _vertex, _fragment, _path;
};

}  // namespace engine

#version 300 es
// Lit meshes, skinned or not: world position, normal, uv and vertex colour for the fragment stage.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in uvec4 a_Joints;
layout(location = 5) in vec4 a_Weights;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
uniform int u_Skinned;
uniform vec4 u_Joints[192];

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;

void main() {
    vec4 p = vec4(a_Position, 1.0);
    vec3 worldPos;
    vec3 normal;
    if (u_Skinned == 1) {
        vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
        for (int i = 0; i < 4; ++i) {
            int j = int(a_Joints[i]) * 3;
            float w = a_Weights[i];
            r0 += u_Joints[j] * w;
            r1 += u_Joints[j + 1] * w;
            r2 += u_Joints[j + 2] * w;
        }
        worldPos = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
        normal = vec3(dot(r0.xyz, a_Normal), dot(r1.xyz, a_Normal), dot(r2.xyz, a_Normal));
    } else {
        worldPos = (u_Model * p).xyz;
        normal = u_NormalMatrix * a_Normal;
    }
    v_WorldPos = worldPos;
    v_Normal = normal;
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(worldPos, 1.0);
}

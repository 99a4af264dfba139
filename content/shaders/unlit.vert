#version 300 es
// Flat colour (and texture) with no light: silhouettes, shadow figures, backdrops.
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 4) in uvec4 a_Joints;
layout(location = 5) in vec4 a_Weights;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform int u_Skinned;
uniform vec4 u_Joints[192];

out vec2 v_UV;

void main() {
    vec4 p = vec4(a_Position, 1.0);
    vec3 worldPos;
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
    } else {
        worldPos = (u_Model * p).xyz;
    }
    v_UV = a_UV;
    gl_Position = u_ViewProj * vec4(worldPos, 1.0);
}

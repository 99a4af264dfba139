#version 300 es
// Flat-faced meshes of the course (road, sides, dashes, backdrop, boxes): the
// toon light of toon.frag with its bands worked out per vertex, exact because
// a flat face has one normal. Only the rim, which follows the view across a
// face, is left to the fragment stage, from two values that interpolate
// exactly: the way to the camera and its length along the normal.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 3) in vec4 a_Color;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
uniform vec3 u_CameraPos;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec4 u_BaseColor;

uniform vec4 _Color;
uniform float _Alpha;

out vec4 v_Color;
out vec3 v_ToCamera;
out float v_Facing;

void main() {
    vec4 worldPos = u_Model * vec4(a_Position, 1.0);
    vec3 n = normalize(u_NormalMatrix * a_Normal);
    float ndl = dot(n, -u_LightDir);
    float band = mix(0.55, 0.8, smoothstep(-0.05, 0.05, ndl));
    band = mix(band, 1.0, smoothstep(0.45, 0.55, ndl));
    vec4 albedo = _Color * u_BaseColor * a_Color;
    v_Color = vec4(albedo.rgb * (u_Ambient * 0.35 + u_LightColor * band * 0.85), albedo.a * _Alpha);
    v_ToCamera = u_CameraPos - worldPos.xyz;
    v_Facing = dot(n, v_ToCamera);
    gl_Position = u_ViewProj * worldPos;
}

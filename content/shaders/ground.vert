#version 300 es
// The course's ground (road, sides, dashes, backdrop): the toon light of
// toon.frag, its bands worked out per vertex. The ground is flat and fills
// most of the screen; only the rim, which follows the view across a face,
// is left to the fragment stage.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 3) in vec4 a_Color;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec4 u_BaseColor;

uniform vec4 _Color;
uniform float _Alpha;
uniform vec4 _RimColor;
uniform float _RimStrength;

out vec4 v_Color;
out vec3 v_Rim;
out vec3 v_WorldPos;
out vec3 v_Normal;

void main() {
    vec4 worldPos = u_Model * vec4(a_Position, 1.0);
    vec3 n = normalize(u_NormalMatrix * a_Normal);
    float ndl = dot(n, -u_LightDir);
    float band = mix(0.55, 0.8, smoothstep(-0.05, 0.05, ndl));
    band = mix(band, 1.0, smoothstep(0.45, 0.55, ndl));
    vec4 albedo = _Color * u_BaseColor * a_Color;
    v_Color = vec4(albedo.rgb * (u_Ambient * 0.35 + u_LightColor * band * 0.85), albedo.a * _Alpha);
    v_Rim = _RimColor.rgb * 0.35 * _RimStrength;
    v_WorldPos = worldPos.xyz;
    v_Normal = n;
    gl_Position = u_ViewProj * worldPos;
}

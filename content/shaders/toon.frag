#version 300 es
// Toon shading for a bright phone look: three soft light bands, a rim light
// and the material colour times the mesh's own colour. No texture: every
// toon surface of the game is a plain colour, and a sample per fragment is
// what a phone's fill rate misses most.

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;

uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_CameraPos;
uniform vec4 u_BaseColor;

uniform vec4 _Color;
uniform float _Alpha;
uniform vec4 _RimColor;
uniform float _RimStrength;
// Below 1, the body shows through and its rim glows solid: the shadow guide's look.
uniform float _BodyAlpha;

out vec4 o_Color;

void main() {
    vec3 n = normalize(v_Normal);
    vec3 toCamera = normalize(u_CameraPos - v_WorldPos);
    float ndl = dot(n, -u_LightDir);
    // Bands with a narrow soft edge, so that they do not shimmer on a small screen.
    float band = mix(0.55, 0.8, smoothstep(-0.05, 0.05, ndl));
    band = mix(band, 1.0, smoothstep(0.45, 0.55, ndl));
    vec4 albedo = _Color * u_BaseColor * v_Color;
    vec3 lit = albedo.rgb * (u_Ambient * 0.35 + u_LightColor * band * 0.85);
    float f = clamp(1.0 - dot(n, toCamera), 0.0, 1.0);
    float rim = f * f * f;
    lit += _RimColor.rgb * rim * 0.35 * _RimStrength;
    o_Color = vec4(lit, albedo.a * _Alpha * (_BodyAlpha + (1.0 - _BodyAlpha) * rim));
}

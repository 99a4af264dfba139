#version 300 es
// The colour lit in flat.vert, plus the rim light towards the horizon.
in vec4 v_Color;
in vec3 v_ToCamera;
in float v_Facing;

uniform vec4 _RimColor;
uniform float _RimStrength;

out vec4 o_Color;

void main() {
    float f = clamp(1.0 - v_Facing * inversesqrt(dot(v_ToCamera, v_ToCamera)), 0.0, 1.0);
    o_Color = vec4(v_Color.rgb + _RimColor.rgb * (0.35 * _RimStrength * f * f * f), v_Color.a);
}

#version 300 es
// The ground's colour, lit in ground.vert, plus the rim light towards the
// horizon. A face's normal is the same at its corners, so it needs no normalising.
in vec4 v_Color;
in vec3 v_Rim;
in vec3 v_WorldPos;
in vec3 v_Normal;

uniform vec3 u_CameraPos;

out vec4 o_Color;

void main() {
    float f = clamp(1.0 - dot(v_Normal, normalize(u_CameraPos - v_WorldPos)), 0.0, 1.0);
    o_Color = vec4(v_Color.rgb + v_Rim * (f * f * f), v_Color.a);
}

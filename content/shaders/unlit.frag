#version 300 es

in vec2 v_UV;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Alpha;

out vec4 o_Color;

void main() {
    vec4 c = _Color * texture(_MainTex, v_UV);
    o_Color = vec4(c.rgb, c.a * _Alpha);
}

#version 300 es
// The wall is _Color; where the silhouette picture (_MainTex, alpha = figure)
// covers it, the figure shows in _FigureColor, or in _OkColor while the
// player stands at the hole (_ColorOK = 1). _Outline = 1 rims the wall in
// _OutlineColor. _Alpha fades the whole panel.
precision mediump float;

in vec2 v_UV;

uniform vec4 _Color;
uniform vec4 _FigureColor;
uniform vec4 _OkColor;
uniform vec4 _OutlineColor;
uniform sampler2D _MainTex;
uniform int _ColorOK;
uniform int _Outline;
uniform float _OutlineWidth;
uniform float _Alpha;

out vec4 o_Color;

void main() {
    float figure = texture(_MainTex, v_UV).a;
    vec4 figureColor = _ColorOK == 1 ? _OkColor : _FigureColor;
    vec4 c = mix(_Color, figureColor, figure);
    if (_Outline == 1) {
        float w = 0.04 * _OutlineWidth;
        float edge = min(min(v_UV.x, 1.0 - v_UV.x), min(v_UV.y, 1.0 - v_UV.y));
        c = mix(_OutlineColor, c, smoothstep(w * 0.8, w, edge));
    }
    o_Color = vec4(c.rgb, c.a * _Alpha);
}

#version 300 es
// A wall with a pose-shaped hole. The silhouette picture (_MainTex, alpha =
// figure) is cut out of the wall (_Color); a rim around the hole glows in
// _OkColor while the player stands at the hole (_ColorOK = 1) and is dark
// (_FigureColor) otherwise. _Outline = 1 rims the wall in _OutlineColor.
// _Alpha fades the whole panel.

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
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    float figure = texture(_MainTex, v_UV).a;
    // The hole's rim: figure close by, but not here.
    vec2 d = texel * 3.0;
    float near = max(max(texture(_MainTex, v_UV + vec2(d.x, 0.0)).a, texture(_MainTex, v_UV - vec2(d.x, 0.0)).a),
                     max(texture(_MainTex, v_UV + vec2(0.0, d.y)).a, texture(_MainTex, v_UV - vec2(0.0, d.y)).a));
    float rim = clamp(near - figure, 0.0, 1.0);
    vec4 rimColor = _ColorOK == 1 ? _OkColor : _FigureColor;
    vec4 c = mix(_Color, rimColor, rim);
    if (_Outline == 1) {
        float w = 0.03 * _OutlineWidth;
        float edge = min(min(v_UV.x, 1.0 - v_UV.x), min(v_UV.y, 1.0 - v_UV.y));
        c = mix(_OutlineColor, c, smoothstep(w * 0.6, w, edge));
    }
    // Through the hole the course shows; a faint tint keeps its shape readable.
    float hole = smoothstep(0.35, 0.65, figure);
    vec4 holeColor = _ColorOK == 1 ? vec4(_OkColor.rgb, 0.18) : vec4(_Color.rgb, 0.06);
    c = mix(c, holeColor, hole);
    o_Color = vec4(c.rgb, c.a * _Alpha);
}

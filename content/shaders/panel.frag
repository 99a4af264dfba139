#version 300 es
// A wall with a pose-shaped hole. The silhouette picture (_MainTex, alpha =
// figure, red = the rim its render texture bakes around the figure) is cut
// out of the wall (_Color); a rim around the hole glows in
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

// The picture's edges are how much of each texel the figure covers, a ramp one texel wide. Cut at
// its middle over about a screen pixel, they stay smooth however near the wall comes; far off, where
// a texel is smaller than a pixel, the cut widens to the whole ramp, so thin limbs keep their share.
float Edge(float ramp) {
    float band = clamp(fwidth(ramp) * 0.75, 0.02, 0.5);
    return smoothstep(0.5 - band, 0.5 + band, ramp);
}

void main() {
    vec4 picture = texture(_MainTex, v_UV);
    // The hole's rim: figure close by. Up to the figure itself, so no wall shows between the two.
    float rim = Edge(picture.r + picture.a);
    vec4 rimColor = _ColorOK == 1 ? _OkColor : _FigureColor;
    vec4 c = mix(_Color, rimColor, rim);
    if (_Outline == 1) {
        float w = 0.03 * _OutlineWidth;
        float edge = min(min(v_UV.x, 1.0 - v_UV.x), min(v_UV.y, 1.0 - v_UV.y));
        c = mix(_OutlineColor, c, smoothstep(w * 0.6, w, edge));
    }
    // Through the hole the course shows; a faint tint keeps its shape readable.
    float hole = Edge(picture.a);
    vec4 holeColor = _ColorOK == 1 ? vec4(_OkColor.rgb, 0.18) : vec4(_Color.rgb, 0.06);
    c = mix(c, holeColor, hole);
    o_Color = vec4(c.rgb, c.a * _Alpha);
}

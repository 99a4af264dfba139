/*
 * Holds the GLSL ES 3.00 text of the renderer's own programs as constant data; the attribute
 * locations and uniform names in it are a contract with the code that draws. The header must stay
 * included, since its extern declarations give these const objects external linkage. Each stage
 * opens with #version directly after the quote, as GLSL allows only white space and comments
 * before it. The fragment stages declare no float precision, which ES demands, so a precision
 * statement has to go in after that line before they compile.
 */
#include "engine/render/GlShaderSources.h"

namespace engine {

// Positions are in the units of u_Screen with the origin at the bottom left: on an 800 by 600
// screen (400, 300) lands at clip (0, 0). Mode 0 ignores the texture, 1 tints it, and any other
// value takes its red channel as coverage, so a one-channel texture works there.
const GlShaderSource kOverlayShader{"overlay",
                                    R"(#version 300 es
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec4 a_Color;
uniform vec2 u_Screen;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = vec4(a_Position / u_Screen * 2.0 - 1.0, 0.0, 1.0);
}
)",
                                    R"(#version 300 es
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_Texture;
uniform int u_Mode;
out vec4 o_Color;
void main() {
    if (u_Mode == 0) o_Color = v_Color;
    else if (u_Mode == 1) o_Color = v_Color * texture(u_Texture, v_UV);
    else o_Color = vec4(v_Color.rgb, v_Color.a * texture(u_Texture, v_UV).r);
}
)"};

// Red is the glyph's coverage and scales only alpha: colour alpha 0.5 on coverage 0.5 gives 0.25.
// Below 0.004, about one step of 8 bits, the pixel is discarded, so that empty parts of a quad
// write no depth either.
const GlShaderSource kTextShader{"text",
                                 R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
)",
                                 R"(#version 300 es
in vec2 v_UV;
uniform sampler2D u_Texture;
uniform vec4 u_Color;
out vec4 o_Color;
void main() {
    float a = u_Color.a * texture(u_Texture, v_UV).r;
    if (a < 0.004) discard;
    o_Color = vec4(u_Color.rgb, a);
}
)"};

// There is no model matrix, so corners must arrive in world space. Without a texture the quad
// becomes a soft disc: alpha is whole up to 0.55 of the radius, half at 0.775 and zero from 1.0,
// which drops the corners at 1.41.
const GlShaderSource kBillboardShader{"billboard",
                                      R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)",
                                      R"(#version 300 es
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_Texture;
uniform int u_Mode;
out vec4 o_Color;
void main() {
    vec4 c = v_Color;
    if (u_Mode == 1) c *= texture(u_Texture, v_UV);
    else c.a *= 1.0 - smoothstep(0.55, 1.0, length(v_UV * 2.0 - 1.0));
    if (c.a < 0.004) discard;
    o_Color = c;
}
)"};

// The diagonals as well as the four axes, so that the ring rounds a limb's end instead of stepping
// around it in four shifted copies.
const GlShaderSource kRimShader{"rim",
                                R"(#version 300 es
layout(location = 0) in vec2 a_Position;
out vec2 v_UV;
void main() {
    v_UV = a_Position * 0.5 + 0.5;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
)",
                                R"(#version 300 es
in vec2 v_UV;
uniform sampler2D u_Texture;
uniform vec2 u_Step;
out vec4 o_Color;
void main() {
    vec4 c = texture(u_Texture, v_UV);
    vec2 d = u_Step, e = u_Step * 0.7071, f = vec2(e.x, -e.y);
    float near = max(max(texture(u_Texture, v_UV + vec2(d.x, 0.0)).a, texture(u_Texture, v_UV - vec2(d.x, 0.0)).a),
                     max(texture(u_Texture, v_UV + vec2(0.0, d.y)).a, texture(u_Texture, v_UV - vec2(0.0, d.y)).a));
    near = max(near, max(max(texture(u_Texture, v_UV + e).a, texture(u_Texture, v_UV - e).a),
                         max(texture(u_Texture, v_UV + f).a, texture(u_Texture, v_UV - f).a)));
    o_Color = vec4(clamp(near - c.a, 0.0, 1.0), c.gba);
}
)"};

// Needs both _Color and u_BaseColor set, because an unset uniform is zero and would turn the
// product black and clear. u_LightDir points the way light travels, hence the minus; a face turned
// away gets ambient alone.
const GlShaderSource kFallbackShader{"fallback",
                                     R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
out vec3 v_Normal;
void main() {
    v_Normal = u_NormalMatrix * a_Normal;
    gl_Position = u_ViewProj * u_Model * vec4(a_Position, 1.0);
}
)",
                                     R"(#version 300 es
in vec3 v_Normal;
uniform vec3 u_LightDir;
uniform vec3 u_Ambient;
uniform vec4 u_BaseColor;
uniform vec4 _Color;
out vec4 o_Color;
void main() {
    float d = max(dot(normalize(v_Normal), -u_LightDir), 0.0);
    vec4 c = _Color * u_BaseColor;
    o_Color = vec4(c.rgb * (u_Ambient + d), c.a);
}
)"};

}  // namespace engine

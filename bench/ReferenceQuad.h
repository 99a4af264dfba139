#pragma once
// The reference frame of the rendering benchmarks: one textured full-screen
// quad on the current GL context, as the barest SDL2 + GLES 3 loop draws it.
// Not part of the game; it only gives the stage's frame something to be
// measured against on the same context, size and cores.
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

namespace bench {

class ReferenceQuad {
public:
    ReferenceQuad() {
        const char* vs = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
out vec2 v_UV;
void main() {
    v_UV = a_Position * 0.5 + 0.5;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
)";
        const char* fs = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
uniform sampler2D u_Texture;
out vec4 o_Color;
void main() { o_Color = texture(u_Texture, v_UV); }
)";
        _program = glCreateProgram();
        for (auto [stage, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint s = glCreateShader(stage);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            glAttachShader(_program, s);
            glDeleteShader(s);
        }
        glLinkProgram(_program);
        GLint ok = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &ok);
        _ok = ok != 0;

        // A 256x256 checker, so that every fragment really samples and filters.
        std::vector<uint8_t> pixels(256 * 256 * 4);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                uint8_t v = ((x / 16 + y / 16) & 1) ? 230 : 60;
                uint8_t* p = &pixels[(y * 256 + x) * 4];
                p[0] = v, p[1] = static_cast<uint8_t>(255 - v), p[2] = static_cast<uint8_t>(x), p[3] = 255;
            }
        glGenTextures(1, &_texture);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glGenVertexArrays(1, &_vao);
        glGenBuffers(1, &_vbo);
        glBindVertexArray(_vao);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
    }
    ~ReferenceQuad() {
        glDeleteProgram(_program);
        glDeleteTextures(1, &_texture);
        glDeleteBuffers(1, &_vbo);
        glDeleteVertexArrays(1, &_vao);
    }
    ReferenceQuad(const ReferenceQuad&) = delete;
    ReferenceQuad& operator=(const ReferenceQuad&) = delete;

    bool IsOk() const { return _ok; }

    // One frame: clear, the quad, and glFinish so that the driver really draws it.
    void Draw(int width, int height) const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(_program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glUniform1i(glGetUniformLocation(_program, "u_Texture"), 0);
        glBindVertexArray(_vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glFinish();
    }

private:
    GLuint _program = 0, _texture = 0, _vao = 0, _vbo = 0;
    bool _ok = false;
};

}  // namespace bench

#pragma once
// Internal to the GL renderer: a linked program with the locations of the
// uniforms the renderer sets and of the material properties it reads, built
// from the program cache or else from source. Not a Shader asset and not a
// cache of programs: the renderer keeps those.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Material;
class ProgramCache;
class Shader;

struct GlProgram {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1, cameraPos = -1, skinned = -1, joints = -1;
    GLint lightDir = -1, lightColor = -1, ambient = -1, baseColor = -1, time = -1;
    GLint screen = -1, mode = -1, texture = -1, color = -1, step = -1;
    struct Uniform {
        GLint location;
        GLenum type;
        int property;
        int unit;
    };
    std::vector<Uniform> properties;
    // What the program's uniforms hold now: they keep their values between uses.
    mutable uint64_t pass = 0;
    mutable const Material* material = nullptr;
    mutable uint64_t materialVersion = 0;
    int order = 0;  // when it was built, to sort draws by program
};

// A program from the cache or else from source, with its uniforms found; false when it
// does not build. `precision` goes after the fragment stage's #version line. A content
// shader (named by its path) that does not build throws ContentError; the renderer's own warn.
bool BuildProgram(GlProgram& p, const std::string& vs, const std::string& fs, const std::string& name,
                  const std::string& precision, const ProgramCache& cache);
// The same for a shader asset, named by its content path where it has one.
bool BuildProgram(GlProgram& p, const Shader& shader, const std::string& precision, const ProgramCache& cache);

// What a cached program binary was made by.
std::string GetDriverName();

}  // namespace engine

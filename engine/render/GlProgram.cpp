#include "engine/render/GlProgram.h"

#include "engine/content/ContentError.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ProgramCache.h"

#include <cctype>

namespace engine {

namespace gl_program_detail {

// The fragment stage with the renderer's precision after its #version line;
// a precision the shader declares itself comes later and holds.
std::string WithPrecision(const std::string& source, const std::string& precision) {
    size_t at = 0;
    if (source.rfind("#version", 0) == 0) {
        at = source.find('\n');
        at = at == std::string::npos ? source.size() : at + 1;
    }
    std::string out = source.substr(0, at);
    if (at > 0 && out.back() != '\n') out += '\n';
    return out + precision + source.substr(at);
}

// A content shader (named by its path, "shaders/toon") that does not build is bad
// content: the error names the file that failed, at the compiler's first line.
// The renderer's own shaders only warn.
void ShaderFailed(const std::string& name, const char* file, const char* what, const std::string& log) {
    if (name.find('/') == std::string::npos) {
        Log::Warning("Shader {0} ({1}) does not {2}: {3}", name, file, what, log);
        return;
    }
    std::string first = log.substr(0, log.find('\n'));
    std::string where = "/";
    // Compilers write "0:12(3): error: ..." or "ERROR: 0:12: ...".
    if (auto colon = first.find("0:"); colon != std::string::npos) {
        size_t end = colon + 2;
        while (end < first.size() && std::isdigit(static_cast<unsigned char>(first[end]))) ++end;
        if (end > colon + 2) where = "line " + first.substr(colon + 2, end - colon - 2);
    }
    const std::string expected = std::string(what) == "compile" ? "source that compiles" : "shaders that link";
    throw ContentError(name + file, where, "expected GLSL ES 3.00 " + expected + " (" + first + ")");
}

GLuint Compile(GLenum stage, const std::string& source, const std::string& name) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        glDeleteShader(s);
        ShaderFailed(name, stage == GL_VERTEX_SHADER ? ".vert" : ".frag", "compile", log);
        return 0;
    }
    return s;
}

// Compiles and links a program; 0 when it does not build (see ShaderFailed).
GLuint Link(const std::string& vs, const std::string& fs, const std::string& name, bool retrievable) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, name) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint id = glCreateProgram();
    // Asked only of a driver with binaries: WebGL has none and calls the hint an error.
    if (retrievable) glProgramParameteri(id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(id, sizeof(log) - 1, nullptr, log);
        glDeleteProgram(id);
        ShaderFailed(name, ".vert", "link", log);
        return 0;
    }
    return id;
}

}  // namespace gl_program_detail

bool BuildProgram(GlProgram& p, const std::string& vs, const std::string& fs, const std::string& name,
                  const std::string& precision, const ProgramCache& cache) {
    const std::string fragment = gl_program_detail::WithPrecision(fs, precision);
    GLuint id = cache.Load(vs, fragment);
    if (!id) {
        id = gl_program_detail::Link(vs, fragment, name, cache.IsOn());
        if (!id) return false;
        cache.Store(id, vs, fragment);
    }
    p.id = id;
    auto at = [id](const char* n) { return glGetUniformLocation(id, n); };
    p.model = at("u_Model");
    p.viewProj = at("u_ViewProj");
    p.normalMatrix = at("u_NormalMatrix");
    p.cameraPos = at("u_CameraPos");
    p.skinned = at("u_Skinned");
    p.joints = at("u_Joints");
    p.lightDir = at("u_LightDir");
    p.lightColor = at("u_LightColor");
    p.ambient = at("u_Ambient");
    p.baseColor = at("u_BaseColor");
    p.time = at("u_Time");
    p.screen = at("u_Screen");
    p.mode = at("u_Mode");
    p.texture = at("u_Texture");
    p.color = at("u_Color");
    p.step = at("u_Step");
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    int unit = 1;
    for (GLint i = 0; i < count; ++i) {
        char buf[128] = {0};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, static_cast<GLuint>(i), sizeof(buf) - 1, nullptr, &size, &type, buf);
        std::string uname = buf;
        if (uname.empty() || uname[0] != '_') continue;
        if (auto b = uname.find('['); b != std::string::npos) uname.resize(b);
        GlProgram::Uniform u{glGetUniformLocation(id, buf), type, Material::PropertyToID(uname), 0};
        if (type == GL_SAMPLER_2D) u.unit = unit++;
        p.properties.push_back(u);
    }
    return true;
}

std::string GetDriverName() {
    std::string out;
    for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const auto* s = reinterpret_cast<const char*>(glGetString(e));
        out += s ? s : "";
        out += '\n';
    }
    return out;
}

}  // namespace engine

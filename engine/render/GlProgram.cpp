#include "engine/render/GlProgram.h"

#include "engine/content/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/render/Material.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Shader.h"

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
    // An attached shader outlives its delete: detached, the driver frees both stages' compiled code.
    glDetachShader(id, v);
    glDetachShader(id, f);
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

// What the renderer sets in a mesh draw, by name; any other u_ uniform is never set.
constexpr const char* kEngineUniforms[] = {"u_Model",   "u_ViewProj",  "u_NormalMatrix", "u_CameraPos",
                                           "u_Skinned", "u_Joints",    "u_LightDir",     "u_LightColor",
                                           "u_Ambient", "u_BaseColor", "u_Time"};

bool IsActiveUniform(GLuint id, const char* uniform) { return glGetUniformLocation(id, uniform) >= 0; }

// The names of a linked program's active attributes or uniforms, arrays without their "[0]", with
// their types and the names as the driver gave them.
template <class F>
void ForEachActive(GLuint id, GLenum count, void (*get)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*),
                   F&& f) {
    GLint n = 0;
    glGetProgramiv(id, count, &n);
    for (GLint i = 0; i < n; ++i) {
        char buf[128] = {0};
        GLint size = 0;
        GLenum type = 0;
        get(id, static_cast<GLuint>(i), sizeof(buf) - 1, nullptr, &size, &type, buf);
        std::string name = buf;
        if (auto b = name.find('['); b != std::string::npos) name.resize(b);
        f(name, type, buf);
    }
}

bool Names(const std::string& source, const std::string& word) {
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = source.find(word); at != std::string::npos; at = source.find(word, at + 1))
        if ((at == 0 || !isWord(source[at - 1])) &&
            (at + word.size() == source.size() || !isWord(source[at + word.size()])))
            return true;
    return false;
}

// The stage that names `word`, else `otherwise`: the file the author will look in.
const char* StageNaming(const std::string& word, const std::string& vs, const std::string& fs, const char* otherwise) {
    if (Names(fs, word)) return ".frag";
    if (Names(vs, word)) return ".vert";
    return otherwise;
}

// A content shader draws meshes: checked after it links for what the renderer sets, so that one
// that lacks it is refused here instead of drawing nothing. The compiler drops what a shader
// declares and does not use, so each of these must be declared and used:
//  - every mesh: its position at location 0, u_ViewProj (the only projection there is) and
//    _Color (every mesh material's colour);
//  - a shader that reads joints or weights (location 4 or 5) skins: u_Joints and u_Skinned, which
//    tells it whether this mesh is skinned (an unskinned mesh has weights of 0);
//  - a shader that reads the light: u_Ambient, else the side away from it is black;
//  - no u_ uniform the renderer does not set: a misspelt one reads 0 for ever.
void CheckMeshShader(GLuint id, const std::string& vs, const std::string& fs, const std::string& name) {
    auto refuse = [&](const char* file, const std::string& expected) {
        throw ContentError(name + file, "/", "expected " + expected);
    };
    bool position = false, skins = false;
    ForEachActive(id, GL_ACTIVE_ATTRIBUTES, glGetActiveAttrib, [&](const std::string& attribute, GLenum, const char*) {
        GLint at = glGetAttribLocation(id, attribute.c_str());
        position = position || at == 0;
        skins = skins || at == 4 || at == 5;
    });
    if (!position) refuse(".vert", "a vertex stage that reads its position at location 0 (a_Position)");
    if (!IsActiveUniform(id, "u_ViewProj"))
        refuse(".vert", "a vertex stage that declares and uses uniform mat4 u_ViewProj, the camera's projection");
    if (skins && !IsActiveUniform(id, "u_Joints"))
        refuse(".vert", "a skinning vertex stage that declares and uses uniform vec4 u_Joints[192], the joints");
    if (skins && !IsActiveUniform(id, "u_Skinned"))
        refuse(".vert",
               "a skinning vertex stage that declares and uses uniform int u_Skinned, whether a mesh is skinned");
    bool lit = IsActiveUniform(id, "u_LightDir") || IsActiveUniform(id, "u_LightColor");
    if (lit && !IsActiveUniform(id, "u_Ambient"))
        refuse(StageNaming("u_LightDir", vs, fs, ".frag"),
               "a lit shader that declares and uses uniform vec3 u_Ambient, the light in the shade");
    if (!IsActiveUniform(id, "_Color"))
        refuse(StageNaming("_Color", vs, fs, ".frag"),
               "a shader that declares and uses uniform vec4 _Color, the material's colour");
    ForEachActive(id, GL_ACTIVE_UNIFORMS, glGetActiveUniform, [&](const std::string& uname, GLenum, const char*) {
        if (uname.rfind("u_", 0) != 0) return;
        bool known = false;
        for (const char* u : kEngineUniforms) known = known || uname == u;
        if (!known)
            refuse(StageNaming(uname, vs, fs, ".vert"),
                   "uniforms the renderer sets (u_Model, u_ViewProj, u_Joints, u_Ambient, ...), found " + Quote(uname) +
                       " which it never sets");
    });
}

}  // namespace gl_program_detail

bool BuildProgram(GlProgram& p, const Shader& shader, const std::string& precision, const ProgramCache& cache) {
    const std::string& name = shader.GetPath().empty() ? shader.GetName() : shader.GetPath();
    return BuildProgram(p, shader.GetVertexSource(), shader.GetFragmentSource(), name, precision, cache);
}

bool BuildProgram(GlProgram& p, const std::string& vs, const std::string& fs, const std::string& name,
                  const std::string& precision, const ProgramCache& cache) {
    const std::string fragment = gl_program_detail::WithPrecision(fs, precision);
    GLuint id = cache.Load(vs, fragment);
    if (!id) {
        id = gl_program_detail::Link(vs, fragment, name, cache.IsOn());
        if (!id) return false;
        cache.Store(id, vs, fragment);
    }
    if (name.find('/') != std::string::npos) {
        try {
            gl_program_detail::CheckMeshShader(id, vs, fragment, name);
        } catch (...) {
            glDeleteProgram(id);
            throw;
        }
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
    int unit = 1;
    gl_program_detail::ForEachActive(
        id, GL_ACTIVE_UNIFORMS, glGetActiveUniform, [&](const std::string& uname, GLenum type, const char* declared) {
            if (uname.empty() || uname[0] != '_') return;
            GlProgram::Uniform u{glGetUniformLocation(id, declared), type, Material::PropertyToID(uname), 0};
            if (type == GL_SAMPLER_2D) u.unit = unit++;
            p.properties.push_back(u);
        });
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

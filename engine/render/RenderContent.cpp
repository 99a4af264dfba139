/*
 * Turns content files into render assets, and tells the content registry which enum names, loaders
 * and component fields content may use. Each loader that RegisterRenderContent hands over reads
 * its file, checks it and returns a shared pointer to a finished object. The loaders count on
 * ctx.Fail not returning, since the lines after it use the value just checked. A material pulls in
 * its shader and textures through the same content loader. LoadRenderScaleRange is not registered:
 * it is called directly and throws ContentError itself.
 */
#include "engine/render/Render.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/content/JsonText.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderScale.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextMesh.h"

#include <nlohmann/json.hpp>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine {

namespace {

using nlohmann::json;

constexpr float kFontPixelHeight = 64;
constexpr int kMaxTextureSide = 4096;
constexpr int kMaxRim = 32;

// The size test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the suffix.
bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Shortens a value for error messages: anything over 60 bytes becomes 57 plus three dots.
std::string Describe(const json& v) {
    std::string d = v.dump();
    return d.size() > 60 ? d.substr(0, 57) + "..." : d;
}

json ReadJson(const AssetContext& ctx) {
    return ParseJsonText(ctx.loader->ReadText(ctx.path, ctx.path, "/"), ctx.path);
}

// Takes either letter case, so 'b' and 'B' give 1 + 10 = 11; -1 marks any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Six digits leave alpha at its initial 1. "#ff8000" gives 255 / 255 = 1, then 8 * 16 + 0 = 128,
// which over 255 is about 0.502, then 0. When it returns false, out is untouched.
bool ParseHexColor(const std::string& s, glm::vec4& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 1, k = 0; i + 1 < s.size(); i += 2, ++k) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Starts from the .vert path and reads the .frag beside it, so both must share a directory and
// base name. "shaders/toon.vert" pairs with "shaders/toon.frag" and gives the name "toon" and the
// path "shaders/toon". Each cut of five characters is the length of ".vert", which the first check
// guarantees.
std::shared_ptr<const Shader> LoadShader(const AssetContext& ctx) {
    if (!EndsWith(ctx.path, ".vert")) ctx.Fail("/", "expected a vertex shader file ending in .vert");
    std::string fragPath = ctx.path.substr(0, ctx.path.size() - 5) + ".frag";
    std::string vs = ctx.loader->ReadText(ctx.path, ctx.path, "/");
    std::string fs = ctx.loader->ReadText(fragPath, ctx.path, "/");
    // Searching back from position 0 matches only at the very start, so even a blank line or a
    // comment before the directive is refused.
    for (auto* src : {&vs, &fs})
        if (src->rfind("#version 300 es", 0) != 0)
            ctx.Fail("1:1", "expected GLSL ES 3.00 source starting with \"#version 300 es\"");
    // Without a slash in the path, npos + 1 wraps to 0 and the whole path is taken.
    std::string name = ctx.path.substr(ctx.path.find_last_of('/') + 1);
    name.resize(name.size() - 5);
    return std::make_shared<Shader>(name, std::move(vs), std::move(fs), ctx.path.substr(0, ctx.path.size() - 5));
}

std::shared_ptr<const Texture> LoadTexture(const AssetContext& ctx) {
    // Opening at the end makes tellg give the file's size. A failed open or a tellg of -1 gives
    // size 0, so an unreadable file ends with null pixels and the same message as an undecodable
    // one.
    std::ifstream in(ctx.fullPath, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(in ? static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) bytes.clear();
    int w = 0, h = 0, n = 0;
    // The final 4 asks stb for RGBA whatever the file holds; n receives the file's own channel
    // count. The copy below depends on four bytes a pixel.
    unsigned char* pixels =
        bytes.empty() ? nullptr : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!pixels) ctx.Fail("/", "expected a PNG or JPEG image");
    // Copying first lets stb's buffer be freed before the side check, which may leave through
    // ctx.Fail.
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    if (w > kMaxTextureSide || h > kMaxTextureSide)
        ctx.Fail("/", "expected an image at most " + std::to_string(kMaxTextureSide) + " pixels on a side");
    return std::make_shared<Texture>(w, h, Texture::Format::RGBA8, std::move(rgba));
}

// Both sides are required, while rim may be left out and is then 0. Unknown keys are refused, so a
// misspelt "rim" is reported rather than ignored.
std::shared_ptr<const RenderTexture> LoadRenderTexture(const AssetContext& ctx) {
    json j = ReadJson(ctx);
    if (!j.is_object()) ctx.Fail("/", "expected an object {\"width\": 256, \"height\": 512}, found " + Describe(j));
    for (auto& [key, value] : j.items())
        if (key != "width" && key != "height" && key != "rim")
            ctx.Fail("/" + key, "expected only \"width\", \"height\" and \"rim\"");
    // Only JSON integers pass, so 256.0 is refused. The range is tested as long long before
    // narrowing, because 4294967297 would otherwise turn into 1 as a 32-bit int.
    auto side = [&](const char* key) {
        if (!j.contains(key)) ctx.Fail("/", std::string("expected \"") + key + "\"");
        const json& v = j[key];
        if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > kMaxTextureSide)
            ctx.Fail(std::string("/") + key,
                     "expected an integer from 1 to " + std::to_string(kMaxTextureSide) + ", found " + Describe(v));
        return v.get<int>();
    };
    int rim = 0;
    if (j.contains("rim")) {
        const json& v = j["rim"];
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > kMaxRim)
            ctx.Fail("/rim", "expected texels of the baked rim, an integer from 0 to " + std::to_string(kMaxRim) +
                                 ", found " + Describe(v));
        rim = v.get<int>();
    }
    return std::make_shared<RenderTexture>(side("width"), side("height"), rim);
}

// Checks the keys, loads the shader, then applies whatever optional settings the file holds; the
// rest stay as the Material constructor left them. The material is returned only at the end, so a
// file that fails halfway yields none.
std::shared_ptr<const Material> LoadMaterial(const AssetContext& ctx) {
    json j = ReadJson(ctx);
    if (!j.is_object())
        ctx.Fail("/", "expected a material object {\"shader\": ..., \"properties\": {...}}, found " + Describe(j));
    // A new key has to be added here, in both messages below and in the code that reads it.
    static constexpr const char* kKeys[] = {"shader", "properties", "blend", "cull", "queue"};
    auto known = [](const std::string& key) {
        return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; });
    };
    // An object with no familiar key is probably another kind of file, so it is told that rather
    // than faulted for its first key. An empty object skips this and fails below on the missing
    // shader.
    if (!j.empty() && std::none_of(j.items().begin(), j.items().end(), [&](auto& item) { return known(item.key()); }))
        ctx.FailKind("which holds none of a material's keys (shader, properties, blend, cull, queue)");
    for (auto& [key, value] : j.items())
        if (!known(key))
            ctx.Fail("/" + key, "expected one of \"shader\", \"properties\", \"blend\", \"cull\", \"queue\"" +
                                    DidYouMean(key, std::vector<std::string>(std::begin(kKeys), std::end(kKeys))));
    if (!j.contains("shader") || !j["shader"].is_string())
        ctx.Fail(j.contains("shader") ? "/shader" : "/", "expected \"shader\": the name of a shader in shaders/");
    std::string shaderName = j["shader"].get<std::string>();
    // With neither '/' nor '.' allowed, the joined path below stays inside shaders/. The cast is
    // needed because isalnum is undefined for negative char values.
    bool plain = !shaderName.empty() && std::all_of(shaderName.begin(), shaderName.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (!plain)
        ctx.Fail("/shader", "expected a shader name of letters, digits, '_' and '-', found " + Describe(j["shader"]));
    // The cast checks nothing at run time: it rests on LoadAssetOf returning the type that typeid
    // names. The texture casts below do the same.
    auto shader = std::static_pointer_cast<const Shader>(
        ctx.loader->LoadAssetOf(typeid(Shader), "shaders/" + shaderName + ".vert", ctx.path, "/shader"));

    auto m = std::make_shared<Material>(shader);
    m->SetName(ctx.path);
    if (j.contains("blend")) {
        // Comparing json with a string is false for any other type, so a number or null ends in
        // the message without a type check of its own. "cull" works the same way.
        const json& b = j["blend"];
        if (b == "opaque")
            m->SetBlendMode(BlendMode::Opaque);
        else if (b == "alpha")
            m->SetBlendMode(BlendMode::Alpha);
        else
            ctx.Fail("/blend", "expected \"opaque\" or \"alpha\", found " + Describe(b));
    }
    if (j.contains("cull")) {
        const json& c = j["cull"];
        if (c == "back")
            m->SetCullMode(CullMode::Back);
        else if (c == "front")
            m->SetCullMode(CullMode::Front);
        else if (c == "none")
            m->SetCullMode(CullMode::None);
        else
            ctx.Fail("/cull", "expected \"back\", \"front\" or \"none\", found " + Describe(c));
    }
    if (j.contains("queue")) {
        const json& q = j["queue"];
        if (!q.is_number_integer() || q.get<long long>() < 0 || q.get<long long>() > 5000)
            ctx.Fail("/queue", "expected an integer from 0 to 5000 (the default is 2000), found " + Describe(q));
        m->SetQueue(q.get<int>());
    }
    if (j.contains("properties")) {
        const json& props = j["properties"];
        if (!props.is_object())
            ctx.Fail("/properties", "expected an object of named properties, found " + Describe(props));
        for (auto& [name, v] : props.items()) {
            std::string where = "/properties/" + name;
            if (name.empty() || name[0] != '_')
                ctx.Fail(where, "expected a property name starting with '_' (as the shader's uniform)");
            int id = Material::PropertyToID(name);
            glm::vec4 color;
            // The renderer sets _Color as every mesh's colour: anything but a colour would read as black.
            if (name == "_Color" && !v.is_array() && !(v.is_string() && v.get<std::string>().rfind('#', 0) == 0))
                ctx.Fail(where, "expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\", found " + Describe(v));
            // The JSON type picks the setter, and the order matters: is_number is also true for
            // integers, so they must be tested first. 2 goes to SetInt but 2.0 goes to SetFloat,
            // so the spelling in the file decides which kind is stored.
            if (v.is_boolean()) {
                m->SetInt(id, v.get<bool>() ? 1 : 0);
            } else if (v.is_number_integer()) {
                // The limits are int's own, so the cast below cannot overflow.
                auto n =
                    ReadDouble(v, ctx.path, where,
                               NumberRule::Between(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                m->SetInt(id, static_cast<int>(n));
            } else if (v.is_number()) {
                m->SetFloat(id, ReadNumber(v, ctx.path, where));
            } else if (v.is_array()) {
                if (v.size() < 3 || v.size() > 4)
                    ctx.Fail(where, "expected a colour [r, g, b] or [r, g, b, a], found " + Describe(v));
                // The shaders take colours as they are shown: no channel brighter than white.
                glm::vec4 c(1);
                // The fourth component starts at 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1).
                for (size_t i = 0; i < v.size(); ++i)
                    c[static_cast<int>(i)] =
                        ReadNumber(v[i], ctx.path, where + "/" + std::to_string(i), NumberRule::Unit());
                m->SetColor(id, c);
            } else if (v.is_string() && v.get<std::string>().rfind('#', 0) == 0) {
                // A leading '#' commits the string to being a colour: "#12" fails here and is
                // never tried as a texture path.
                if (!ParseHexColor(v.get<std::string>(), color))
                    ctx.Fail(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + Describe(v));
                m->SetColor(id, color);
            } else if (v.is_string()) {
                const std::string& path = v.get<std::string>();
                // The extension alone decides which type is asked for: .json means a render
                // texture, anything else an image.
                if (EndsWith(path, ".json"))
                    m->SetTexture(id, std::static_pointer_cast<const RenderTexture>(
                                          ctx.loader->LoadAssetOf(typeid(RenderTexture), path, ctx.path, where)));
                else
                    m->SetTexture(id, std::static_pointer_cast<const Texture>(
                                          ctx.loader->LoadAssetOf(typeid(Texture), path, ctx.path, where)));
            } else {
                ctx.Fail(where, "expected a number, a colour or a texture path, found " + Describe(v));
            }
        }
    }
    return m;
}

std::shared_ptr<const Font> LoadFont(const AssetContext& ctx) {
    auto font = Font::Load(Font::ReadChecked(ctx.fullPath, ctx.path), kFontPixelHeight);
    if (!font) ctx.Fail("/", "expected a TrueType font");
    return font;
}

}  // namespace

RenderScaleRange LoadRenderScaleRange(const ContentLoader& loader, const std::string& path) {
    json doc = ParseJsonText(loader.ReadText(path, path, "/"), path);
    if (!doc.is_object()) throw ContentError(path, "/", "expected an object, found " + Describe(doc));
    for (auto& item : doc.items())
        if (item.key() != "renderScale")
            throw ContentError(path, "/" + item.key(), "expected only \"renderScale\", found " + Quote(item.key()));
    if (!doc.contains("renderScale")) throw ContentError(path, "/", "expected \"renderScale\", which is missing");
    const json& v = doc["renderScale"];
    const std::string expected = "[floor, ceiling]: two numbers above 0 and at most 1, the floor at most the ceiling";
    bool numbers = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
    // A value of the wrong shape becomes 0 and 0, which fails the floor test below, so shape and
    // range share one message.
    double floor = numbers ? v[0].get<double>() : 0, ceiling = numbers ? v[1].get<double>() : 0;
    // Together the tests also keep the ceiling above 0 and the floor at most 1. [0.5, 1] passes,
    // [0.8, 0.6] fails on the order and [0, 1] on the floor.
    if (!(floor > 0 && ceiling <= 1 && floor <= ceiling))
        throw ContentError(path, "/renderScale", "expected " + expected + ", found " + Describe(v));
    return {static_cast<float>(floor), static_cast<float>(ceiling)};
}

// The strings are what content files write, so changing one breaks the files that use it. A C++
// enumerator or field can be renamed as long as its string stays.
void RegisterRenderContent(ContentRegistry& r) {
    r.Enum<Projection>({{"Perspective", Projection::Perspective}, {"Orthographic", Projection::Orthographic}});
    r.Enum<ClearFlags>({{"Color", ClearFlags::Color}, {"Depth", ClearFlags::Depth}, {"Nothing", ClearFlags::Nothing}});
    r.Enum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                        {"UpperCenter", TextAnchor::UpperCenter},
                        {"UpperRight", TextAnchor::UpperRight},
                        {"MiddleLeft", TextAnchor::MiddleLeft},
                        {"MiddleCenter", TextAnchor::MiddleCenter},
                        {"MiddleRight", TextAnchor::MiddleRight},
                        {"LowerLeft", TextAnchor::LowerLeft},
                        {"LowerCenter", TextAnchor::LowerCenter},
                        {"LowerRight", TextAnchor::LowerRight}});
    r.Enum<PrimitiveShape>({{"Cube", PrimitiveShape::Cube},
                            {"Quad", PrimitiveShape::Quad},
                            {"Plane", PrimitiveShape::Plane},
                            {"Sphere", PrimitiveShape::Sphere}});

    r.Asset<Shader>("shader", LoadShader);
    r.Asset<Texture>("texture", LoadTexture);
    r.Asset<RenderTexture>("render texture", LoadRenderTexture);
    r.Asset<Material>("material", LoadMaterial);
    r.Asset<Font>("font", LoadFont);

    r.Component<MeshRenderer>("MeshRenderer")
        .Optional("material", &MeshRenderer::material)
        .Optional("materials", &MeshRenderer::materials);
    r.Component<Camera>("Camera")
        .Optional("projection", &Camera::projection)
        .Optional("fieldOfView", &Camera::fieldOfView)
        .Optional("orthographicSize", &Camera::orthographicSize)
        .Optional("nearClip", &Camera::nearClip)
        .Optional("farClip", &Camera::farClip)
        .Optional("clearFlags", &Camera::clearFlags)
        .Optional("backgroundColor", &Camera::backgroundColor)
        .Optional("depth", &Camera::depth)
        .Optional("cullingMask", &Camera::cullingMask)
        .Optional("targetTexture", &Camera::targetTexture)
        .Optional("renderOnlyWhenDirty", &Camera::renderOnlyWhenDirty);
    r.Component<Light>("Light")
        .Optional("color", &Light::color)
        .Optional("intensity", &Light::intensity)
        .Optional("ambientColor", &Light::ambientColor);
    r.Component<TextMesh>("TextMesh")
        .Optional("text", &TextMesh::text)
        .Optional("fontSize", &TextMesh::fontSize)
        .Optional("color", &TextMesh::color)
        .Optional("anchor", &TextMesh::anchor)
        .Optional("font", &TextMesh::font);
    r.Component<PrimitiveMesh>("PrimitiveMesh").Optional("shape", &PrimitiveMesh::shape);
}

}  // namespace engine

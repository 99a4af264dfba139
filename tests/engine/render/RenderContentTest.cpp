/*
 * Checks how JSON files become render assets and components and how bad ones are refused, then how
 * materials are shared, copied and given property ids. The content tests write small files under a
 * temporary root and load them through a ContentLoader, next to the project's real shaders.
 * Refusals are table driven: two suites share one case struct and compare the place and wording of
 * the ContentError they catch. The MeshRenderer and Material tests build their objects in memory
 * and need no files. Pointer comparisons of loaded assets rest on one loader handing out the same
 * object for the same path.
 */
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/RenderScale.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own content root on disk and a loader over it. A test first writes its files
// with Write, then loads them by paths relative to that root.
class RenderContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name keeps the roots apart. For a parameterised test the name holds a slash, as
        // in "IsRefusedWithTheFileAndThePlace/NoShader", so the root is then a nested folder. Both
        // refusal suites use the same test name, so only their case names separate them: keep
        // those distinct across the two tables.
        root = fs::path(::testing::TempDir()) /
               ("render_content_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left; a root that does not exist is no error
        // here.
        fs::remove_all(root);
        // This also makes the root itself, which the copy below needs as an existing parent for
        // "shaders".
        fs::create_directories(root / "materials");
        // Without the recursive option only the files directly inside content/shaders are copied,
        // not those in subfolders.
        fs::copy(fs::path(POSEWAY_SOURCE_DIR) / "content/shaders", root / "shaders");
        RegisterRenderContent(registry);
        loader = std::make_unique<ContentLoader>(registry, root.string());
    }
    void TearDown() override { fs::remove_all(root); }

    // The path is relative to the root and its folders are made on demand. An existing file is
    // replaced, and the temporary stream closes at the end of the statement, so the text is fully
    // on disk before a load follows.
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    // The error a bad material gives, as "file: where: expected".
    ContentError ErrorOf(const std::string& text) {
        Write("materials/bad.json", text);
        try {
            // Only the throw matters, so the result is dropped. An exception of another type
            // passes through and fails the test in GoogleTest.
            loader->LoadAsset<Material>("materials/bad.json");
        } catch (const ContentError& e) {
            return e;
        }
        // FAIL() cannot be used in a function that returns a value, so the failure is recorded and
        // an error with empty fields goes back to the caller.
        ADD_FAILURE() << "no error for " << text;
        return ContentError("", "", "");
    }

    fs::path root;
    // Declared before the loader built from it, so it is destroyed after the loader.
    ContentRegistry registry;
    std::unique_ptr<ContentLoader> loader;
};

// One refused input and what its error must say, used for materials and render scales alike.
struct BadCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* json;
    // Compared exactly: the slash-separated path of the offending value, or "/" when the document
    // as a whole is at fault, such as when a required key is absent.
    const char* where;
    // A fragment to be found in the message, so the rest of the wording may change freely.
    const char* mentions;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Two separate classes, because each parameterised suite takes its cases by class and the two
// tables must not mix.
class BadMaterialTest : public RenderContentTest, public ::testing::WithParamInterface<BadCase> {};
class BadRenderScaleTest : public RenderContentTest, public ::testing::WithParamInterface<BadCase> {};

}  // namespace

TEST_F(RenderContentTest, LoadsAMaterialWithEveryKindOfProperty) {
    Write("rt/slot.json", R"({"width": 256, "height": 512})");
    Write("materials/panel.json", R"({
        "shader": "panel", "blend": "alpha", "cull": "none",
        "properties": {"_Color": [1, 0.5, 0.25], "_OkColor": "#00ff0080", "_Alpha": 0.75, "_Outline": 1,
                       "_MainTex": "rt/slot.json"}})");
    auto m = loader->LoadAsset<Material>("materials/panel.json");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetShader(), nullptr);
    EXPECT_EQ(m->GetShader()->GetName(), "panel");
    EXPECT_NE(m->GetShader()->GetFragmentSource().find("_ColorOK"), std::string::npos);
    EXPECT_EQ(m->GetBlendMode(), BlendMode::Alpha);
    EXPECT_EQ(m->GetCullMode(), CullMode::None);
    // Three numbers are given in the file; the missing alpha becomes 1.
    EXPECT_EQ(m->GetColor(Material::PropertyToID("_Color")), glm::vec4(1, 0.5f, 0.25f, 1));
    glm::vec4 ok = m->GetColor(Material::PropertyToID("_OkColor"));
    // The last hex pair is the alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance. Green is 0xff, which gives exactly 1.
    EXPECT_NEAR(ok.w, 128 / 255.0f, 1e-4f);
    EXPECT_EQ(ok.y, 1.0f);
    EXPECT_FLOAT_EQ(m->GetFloat(Material::PropertyToID("_Alpha")), 0.75f);
    EXPECT_EQ(m->GetInt(Material::PropertyToID("_Outline")), 1);
    // The texture is the render texture asset itself, shared with whoever loads the same path.
    auto rt = loader->LoadAsset<RenderTexture>("rt/slot.json");
    EXPECT_EQ(m->GetTexture(Material::PropertyToID("_MainTex")), rt);
    EXPECT_TRUE(rt->IsRenderTarget());
    EXPECT_EQ(rt->GetWidth(), 256);
    EXPECT_EQ(rt->GetHeight(), 512);
}

// The wall's shader runs for every fragment of every wall: one sample of its picture each, the rim
// and the smooth edge included.
TEST_F(RenderContentTest, PanelShaderSamplesItsPictureOnceAFragment) {
    // The path names the .vert file, yet the asset loaded from it holds the fragment source as
    // well.
    std::string source = loader->LoadAsset<Shader>("shaders/panel.vert")->GetFragmentSource();
    // Line comments go first, so that a mention of a texture call in one is not counted.
    source = std::regex_replace(source, std::regex("//[^\n]*"), "");
    // The \w* lets variants such as textureLod( match too, while the bracket keeps plain names
    // that merely begin with "texture" out.
    std::regex sample(R"(\b(texture|texelFetch)\w*\s*\()");
    EXPECT_EQ(std::distance(std::sregex_iterator(source.begin(), source.end(), sample), std::sregex_iterator()), 1)
        << source;
}

// Checks the place exactly, then that the message holds both the expected hint and the name of the
// file.
TEST_P(BadMaterialTest, IsRefusedWithTheFileAndThePlace) {
    ContentError e = ErrorOf(GetParam().json);
    EXPECT_EQ(e.where, GetParam().where) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("materials/bad.json"), std::string::npos) << e.what();
}

// Each case breaks one rule, so the error can only come from it. "../toon" must be refused as a
// name at /shader, while "nosuch" is a valid name whose error mentions the file looked for,
// shaders/nosuch.vert. "#12345" has five digits where "#rrggbb" needs six.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMaterialTest,
    ::testing::Values(
        BadCase{"NotAnObject", "[1, 2]", "/", "material object"},
        BadCase{"NoShader", R"({"properties": {}})", "/", "shader"},
        BadCase{"MissingShader", R"({"shader": "nosuch"})", "/shader", "shaders/nosuch.vert"},
        BadCase{"PathAsShader", R"({"shader": "../toon"})", "/shader", "shader name"},
        BadCase{"UnknownKey", R"({"shader": "toon", "colour": 1})", "/colour", "expected one of"},
        BadCase{"BadBlend", R"({"shader": "toon", "blend": "add"})", "/blend", "\"opaque\" or \"alpha\""},
        BadCase{"BadCull", R"({"shader": "toon", "cull": 3})", "/cull", "\"back\""},
        BadCase{"BadQueue", R"({"shader": "toon", "queue": "late"})", "/queue", "integer"},
        BadCase{"ShortColour", R"({"shader": "toon", "properties": {"_Color": [1, 0]}})", "/properties/_Color",
                "colour"},
        BadCase{"BadHex", R"({"shader": "toon", "properties": {"_Color": "#12345"}})", "/properties/_Color", "#rrggbb"},
        BadCase{"NameWithoutUnderscore", R"({"shader": "toon", "properties": {"Color": [1, 1, 1]}})",
                "/properties/Color", "'_'"},
        BadCase{"MissingTexture", R"({"shader": "toon", "properties": {"_MainTex": "textures/none.png"}})",
                "/properties/_MainTex", "textures/none.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers a zero width, a missing height, a height over the limit, a bad format, and a rim that is
// negative or not whole.
TEST_F(RenderContentTest, RefusesRenderTexturesWithoutASensibleSize) {
    for (const char* text :
         {R"({"width": 0, "height": 4})", R"({"width": 64})", R"({"width": 64, "height": 9000})",
          R"({"width": 64, "height": 64, "format": "rgb"})", R"({"width": 64, "height": 64, "rim": -1})",
          R"({"width": 64, "height": 64, "rim": 1.5})"}) {
        Write("rt/bad.json", text);
        // The same path is rewritten for each text, so a new loader makes sure nothing remembered
        // from an earlier round answers for it.
        ContentLoader fresh(registry, root.string());
        EXPECT_THROW(fresh.LoadAsset<RenderTexture>("rt/bad.json"), ContentError) << text;
    }
}

TEST_F(RenderContentTest, TemplateWiresCamerasRenderersAndLabels) {
    Write("rt/slot.json", R"({"width": 128, "height": 128})");
    Write("materials/white.json", R"({"shader": "toon"})");
    Write("materials/red.json", R"({"shader": "unlit", "properties": {"_Color": [1, 0, 0, 1]}})");
    Write("slot.json", R"({
      "name": "Slot",
      "components": [
        {"type": "Camera", "projection": "Orthographic", "orthographicSize": 2.5, "clearFlags": "Depth",
         "cullingMask": 4, "targetTexture": "rt/slot.json", "renderOnlyWhenDirty": true, "depth": -1},
        {"type": "MeshRenderer", "materials": ["materials/white.json", "materials/red.json"]},
        {"type": "TextMesh", "text": "+ 100 coin", "fontSize": 0.5, "color": "#ffcc00", "anchor": "LowerCenter"}
      ]
    })");
    World world;
    Node& node = Instantiate(world, *loader->LoadTemplate("slot.json"));
    auto* camera = node.GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->projection, Projection::Orthographic);
    EXPECT_EQ(camera->orthographicSize, 2.5f);
    EXPECT_EQ(camera->clearFlags, ClearFlags::Depth);
    // The mask 4 is 1 << 2, so layer 2 is filmed and layer 0 is not.
    EXPECT_TRUE(camera->FilmsLayer(2));
    EXPECT_FALSE(camera->FilmsLayer(0));
    // Equal only if the template and this call share one asset, so both must go through the same
    // loader.
    EXPECT_EQ(camera->GetTargetTexture(), loader->LoadAsset<RenderTexture>("rt/slot.json"));
    EXPECT_TRUE(camera->renderOnlyWhenDirty);
    auto* renderer = node.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetSharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->GetSharedMaterials()[1], loader->LoadAsset<Material>("materials/red.json"));
    auto* label = node.GetComponent<TextMesh>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "+ 100 coin");
    EXPECT_EQ(label->anchor, TextAnchor::LowerCenter);
    // Green is 0xcc, and 204 / 255 is 0.8.
    EXPECT_NEAR(label->GetColor().y, 0.8f, 1e-3f);
}

// What a panel does: an own copy on the first change, while the slot's material and its
// other users keep their values.
TEST(MeshRendererMaterialTest, OwnCopyIsMadeOnFirstUseAndOnlyOnce) {
    World world;
    auto shared = std::make_shared<Material>();
    int outline = Material::PropertyToID("_Outline");
    shared->SetInt(outline, 0);
    auto& a = world.CreateNode("A").AddComponent<MeshRenderer>();
    auto& b = world.CreateNode("B").AddComponent<MeshRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    EXPECT_FALSE(a.HasOwnMaterial());

    Material& own = a.GetMaterial();
    own.SetInt(outline, 1);
    // A second call must return the same copy; a new one would lose the value set through the
    // first reference.
    EXPECT_EQ(&a.GetMaterial(), &own);
    EXPECT_TRUE(a.HasOwnMaterial());
    // The copy takes over the slot, so even the shared getter now returns it rather than the
    // original.
    EXPECT_EQ(a.GetSharedMaterial().get(), &own);
    EXPECT_EQ(a.GetDrawMaterial(0), &own);
    EXPECT_EQ(shared->GetInt(outline), 0);
    EXPECT_EQ(b.GetDrawMaterial(0), shared.get());

    // Assigning a shared material again drops the copy.
    a.SetSharedMaterial(shared);
    EXPECT_FALSE(a.HasOwnMaterial());
    EXPECT_EQ(a.GetDrawMaterial(0), shared.get());
}

TEST(MeshRendererMaterialTest, ReplacingEverySlotKeepsTheirNumberAndMeshesPickTheirSlot) {
    World world;
    auto first = std::make_shared<Material>(), second = std::make_shared<Material>(),
         replace = std::make_shared<Material>();
    auto& r = world.CreateNode("R").AddComponent<MeshRenderer>();
    r.materials = {first, second};
    EXPECT_EQ(r.GetDrawMaterial(0), first.get());
    EXPECT_EQ(r.GetDrawMaterial(1), second.get());
    EXPECT_EQ(r.GetDrawMaterial(5), second.get());  // more meshes than slots: the last slot

    // Called only for its effect: slot 1 gets an own copy, which the last check expects to be gone
    // after the replacement.
    r.GetMaterial(1);
    // This is a copy of the list, so the loop below changes nothing in the renderer until
    // SetSharedMaterials hands it back.
    auto slots = r.GetSharedMaterials();
    for (auto& s : slots) s = replace;
    r.SetSharedMaterials(slots);
    EXPECT_EQ(r.GetSharedMaterials().size(), 2u);
    EXPECT_EQ(r.GetDrawMaterial(0), replace.get());
    EXPECT_EQ(r.GetDrawMaterial(1), replace.get());
    EXPECT_FALSE(r.HasOwnMaterial(1));
}

TEST(MaterialTest, PropertyIdsAreStablePerNameAndDistinct) {
    int ok = Material::PropertyToID("_ColorOK");
    EXPECT_EQ(Material::PropertyToID("_ColorOK"), ok);
    EXPECT_NE(Material::PropertyToID("_Outline"), ok);
    // Differs from the first name only in the case of its last letter, so names are case
    // sensitive.
    EXPECT_NE(Material::PropertyToID("_ColorOk"), ok);
    EXPECT_EQ(Material::GetPropertyName(ok), "_ColorOK");
}

TEST(MaterialTest, CopyIsIndependent) {
    Material a;
    a.SetFloat("_Alpha", 1);
    Material b = a;
    b.SetFloat("_Alpha", 0.25f);
    EXPECT_FLOAT_EQ(a.GetFloat(Material::PropertyToID("_Alpha")), 1);
    EXPECT_FLOAT_EQ(b.GetFloat(Material::PropertyToID("_Alpha")), 0.25f);
    // The copy was changed after it was made, so its version must be past that of its source.
    EXPECT_GT(b.GetVersion(), a.GetVersion());
}

TEST_F(RenderContentTest, ReadsTheRenderScaleBounds) {
    Write("settings/render.json", R"({"renderScale": [0.25, 0.75]})");
    auto range = LoadRenderScaleRange(*loader, "settings/render.json");
    // 0.25 and 0.75 are exact in binary, so plain equality holds here and below.
    EXPECT_EQ(range.floor, 0.25f);
    EXPECT_EQ(range.ceiling, 0.75f);
}

TEST_P(BadRenderScaleTest, IsRefusedWithTheFileAndThePlace) {
    Write("settings/render.json", GetParam().json);
    try {
        LoadRenderScaleRange(*loader, "settings/render.json");
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, "settings/render.json");
        EXPECT_EQ(e.where, GetParam().where);
        // Searches the expected part alone, not the whole message, so a match cannot come from the
        // file name or the place.
        EXPECT_NE(e.expected.find(GetParam().mentions), std::string::npos) << e.what();
    }
}

// The bounds must satisfy 0 < floor <= ceiling <= 1. In [0.8, 0.6] both numbers are in range and
// only their order is wrong, and the message quotes the pair. The unknown_key case carries a valid
// scale, so only "msaa" can cause its error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRenderScaleTest,
    ::testing::Values(BadCase{"floor_above_ceiling", R"({"renderScale": [0.8, 0.6]})", "/renderScale", "[0.8,0.6]"},
                      BadCase{"zero_floor", R"({"renderScale": [0, 1]})", "/renderScale", "above 0"},
                      BadCase{"ceiling_above_one", R"({"renderScale": [0.5, 1.5]})", "/renderScale", "at most 1"},
                      BadCase{"one_number", R"({"renderScale": 0.5})", "/renderScale", "[floor, ceiling]"},
                      BadCase{"three_numbers", R"({"renderScale": [0.5, 0.7, 1]})", "/renderScale", "two numbers"},
                      BadCase{"text", R"({"renderScale": ["0.5", 1]})", "/renderScale", "two numbers"},
                      BadCase{"missing", R"({})", "/", "\"renderScale\""},
                      BadCase{"unknown_key", R"({"renderScale": [0.5, 1], "msaa": 4})", "/msaa", "only"},
                      BadCase{"not_an_object", R"([0.5, 1])", "/", "an object"}),
    [](const auto& info) { return std::string(info.param.name); });

/*
 * Writes small JSON files into a directory of the test's own, loads them with ContentLoader and
 * checks either the nodes that Instantiate builds or the ContentError that comes out. The fixture
 * registers the Probe and Other components first, since a file can only use types the registry
 * knows. Loading yields a template and touches no world; nodes appear only when it is
 * instantiated. The depth tests skip files and hand text straight to ParseJsonText.
 */
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/content/JsonText.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

class IProbe {
public:
    virtual ~IProbe() = default;
};

// Records what content set, and whether its fields were there at Awake.
class Probe : public Component, public IProbe {
public:
    // The only field registered as required: a Probe without a count is an error, which several
    // bad cases rely on.
    int count = 0;
    float speed = 0;
    std::string label;
    glm::vec3 offset{0};
    // Content writes this as a hex string, with two digits for each of the four parts.
    glm::vec4 color{0};
    Ref<Node> target;
    // Content names a node by its id, and the reference ends up at that node's Probe.
    Ref<Probe> other;
    std::vector<Ref<Node>> nodes;
    // Holds a shared template and not a built node; the tests compare the pointer to see that a
    // file is loaded once.
    std::shared_ptr<const Template> prefab;
    bool flag = false;
    // Starts at -1 so that an Awake that never ran differs from one that ran while count was still
    // 0.
    int countAtAwake = -1;

protected:
    void Awake() override { countAtAwake = count; }
};

// A known type without fields, used where a reference must find a node that has no Probe.
class Other : public Component {};

class ContentLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time apart. The name
        // of a parameterized test contains a slash, so its directory lies one level deeper.
        root =
            std::filesystem::temp_directory_path() / ("poseway-content-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        // Creates each missing level, which the slash in a parameterized test's name makes
        // necessary.
        std::filesystem::create_directories(root);
        // Field makes a value required, while Optional lets content leave it out and keeps the
        // default of the member.
        registry.Component<Probe>("Probe")
            .Field("count", &Probe::count)
            .Optional("speed", &Probe::speed)
            .Optional("label", &Probe::label)
            .Optional("offset", &Probe::offset)
            .Optional("color", &Probe::color)
            .Optional("target", &Probe::target)
            .Optional("other", &Probe::other)
            .Optional("nodes", &Probe::nodes)
            .Optional("prefab", &Probe::prefab)
            .Optional("flag", &Probe::flag);
        registry.Component<Other>("Other");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        // The temporary stream closes the file at the end of the statement, so a loader created
        // next reads the full text.
        std::ofstream(root / path) << text;
    }
    // Loads with a loader of its own, so nothing kept from an earlier load can change the outcome.
    // The error is returned by value, because the caught object ends with the handler.
    ContentError LoadError(const std::string& path) {
        ContentLoader loader(registry, root.string());
        try {
            loader.LoadTemplate(path);
        } catch (const ContentError& e) {
            return e;
        }
        // FAIL() would not compile here, since it returns without a value. This records the
        // failure and goes on, and the empty error below then fails the caller's checks too.
        ADD_FAILURE() << "expected a ContentError for " << path;
        return ContentError("", "", "");
    }

    std::filesystem::path root;
    ContentRegistry registry;
};

TEST_F(ContentLoaderTest, BuildsFieldsAndInnerReferencesOfEachCopy) {
    Write("a.json", R"({"name": "A", "children": [
        {"id": "p", "name": "P", "position": [1, 2, 3], "tag": "Finish",
         "components": [{"type": "Probe", "count": 3, "speed": 2.5, "label": "hi", "offset": [1, 0, 0],
                         "color": "#ff000080", "target": "@q", "other": "@p", "nodes": ["@q", "@p"], "flag": true}]},
        {"id": "q", "name": "Q", "active": false}]})");
    ContentLoader loader(registry, root.string());
    auto tmpl = loader.LoadTemplate("a.json");
    World world;
    Node& a = Instantiate(world, *tmpl);
    // A second copy from the same template: references that led into the first copy or into the
    // template would fail the loop below.
    Node& b = Instantiate(world, *tmpl);
    for (Node* n : {&a, &b}) {
        auto* probe = n->GetComponentInChildren<Probe>();
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->count, 3);
        EXPECT_EQ(probe->countAtAwake, 3) << "fields are set before Awake";
        EXPECT_FLOAT_EQ(probe->speed, 2.5f);
        EXPECT_EQ(probe->label, "hi");
        // The last two digits of #ff000080 are 0x80, which is 128 of 255.
        EXPECT_NEAR(probe->color.w, 128 / 255.0f, 1e-6);
        EXPECT_TRUE(probe->flag);
        EXPECT_EQ(probe->target.Get(), n->FindChild("Q")) << "references point into the same copy";
        // The id "p" belongs to the node that holds this Probe, so the reference leads back to
        // itself.
        EXPECT_EQ(probe->other.Get(), probe);
        ASSERT_EQ(probe->nodes.size(), 2u);
        // The list keeps the order of the file: "@q" first, then "@p", the Probe's own node.
        EXPECT_EQ(probe->nodes[1].Get(), &probe->GetNode());
        EXPECT_EQ(probe->GetNode().GetPosition(), glm::vec3(1, 2, 3));
        EXPECT_TRUE(probe->GetNode().CompareTag("Finish"));
        EXPECT_FALSE(n->FindChild("Q")->IsActiveSelf());
    }
    EXPECT_NE(a.GetComponentInChildren<Probe>(), b.GetComponentInChildren<Probe>());
}

TEST_F(ContentLoaderTest, NestedTemplatesAndTemplateFields) {
    Write("inner.json", R"({"name": "Inner", "components": [{"type": "Probe", "count": 7}]})");
    Write("outer.json", R"({"name": "Outer", "children": [
        {"template": "inner.json", "name": "Renamed", "position": [0, 0, 5]},
        {"name": "Holder", "components": [{"type": "Probe", "count": 1, "prefab": "inner.json"}]}]})");
    ContentLoader loader(registry, root.string());
    World world;
    Node& outer = Instantiate(world, *loader.LoadTemplate("outer.json"));
    // The name beside "template" replaces the one in inner.json, while the component from that
    // file stays, as the count of 7 shows.
    Node* inner = outer.FindChild("Renamed");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetComponent<Probe>()->count, 7);
    EXPECT_EQ(inner->GetLocalPosition().z, 5);
    auto* holder = outer.FindChild("Holder")->GetComponent<Probe>();
    ASSERT_TRUE(holder->prefab);
    // Compares pointers: the nested child, the prefab field and this call all name inner.json, and
    // the last two must share one object.
    EXPECT_EQ(holder->prefab, loader.LoadTemplate("inner.json")) << "a template is loaded once";
}

struct BadCase {
    const char* name;
    const char* text;
    // Compared in full: a path of keys and indexes inside the document or, for text that does not
    // parse, a line and column.
    const char* where;
    // Only a part of the message, so these cases survive changes of wording elsewhere in the line.
    const char* expected;
};

class BadContentTest : public ContentLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadContentTest, NamesFilePlaceAndExpectation) {
    const auto& c = GetParam();
    Write("loop.json", R"({"name": "L", "children": [{"template": "bad.json"}]})");
    Write("bad.json", c.text);
    auto e = LoadError("bad.json");
    EXPECT_EQ(e.file, "bad.json");
    EXPECT_EQ(e.where, c.where) << e.what();
    // The text searched holds both what was expected and what was found, so a case may quote
    // either.
    EXPECT_NE(e.expected.find(c.expected), std::string::npos) << e.what();
}

// In the unparsable case the stray brace is the 17th character of the second line. A path that
// leaves the content root gets the same answer as a missing file, "does not exist".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadContentTest,
    ::testing::Values(
        BadCase{"Unparsable", "{\"name\": \"A\",\n  \"children\": [ }", "line 2, column 17", "expected valid JSON"},
        BadCase{"UnknownType", R"({"components": [{"type": "Nope"}]})", "/components/0/type", "unknown type \"Nope\""},
        BadCase{"UnknownField", R"({"components": [{"type": "Probe", "count": 1, "cout": 2}]})", "/components/0/cout",
                "unknown field \"cout\""},
        BadCase{"MissingField", R"({"components": [{"type": "Probe"}]})", "/components/0", "field \"count\" of Probe"},
        BadCase{"WrongType", R"({"components": [{"type": "Probe", "count": "three"}]})", "/components/0/count",
                "expected an integer, found the string \"three\""},
        BadCase{"WrongVector", R"({"children": [{"position": [1, 2]}]})", "/children/0/position", "array of 3 numbers"},
        BadCase{"ReferenceToNothing", R"({"components": [{"type": "Probe", "count": 1, "target": "@ghost"}]})",
                "/components/0/target", "\"@ghost\" which names nothing"},
        BadCase{
            "ReferenceOfWrongKind",
            R"({"children": [{"id": "o", "components": [{"type": "Other"}]}], "components": [{"type": "Probe", "count": 1, "other": "@o"}]})",
            "/components/0/other", "has none"},
        BadCase{"MissingTemplate", R"({"components": [{"type": "Probe", "count": 1, "prefab": "nowhere.json"}]})",
                "/components/0/prefab", "does not exist"},
        BadCase{"PathOutsideContent", R"({"components": [{"type": "Probe", "count": 1, "prefab": "../x.json"}]})",
                "/components/0/prefab", "does not exist"},
        BadCase{"IncludesItself", R"({"children": [{"template": "bad.json"}]})", "/children/0/template",
                "does not include itself"},
        BadCase{"UnknownNodeField", R"({"nmae": "x"})", "/nmae", "unknown field \"nmae\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Content may nest arrays and objects 256 deep; the first bracket past that
// is refused by its place, before the parser would recurse into it.
TEST(JsonDepth, TheLimitIsAcceptedAndOneMoreIsRefusedAtItsBracket) {
    // Gives depth opening brackets and as many closing ones, so arrays(2) is [[]].
    auto arrays = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    auto objects = [](int depth) {
        std::string text;
        // One wrapper fewer than the depth, because the innermost {} is a level too. For a depth
        // of 257 that is 256 wrappers of six characters, 1536 in all, which puts the refused brace
        // in column 1537.
        for (int i = 1; i < depth; ++i) text += "{\"a\": ";
        return text + "{}" + std::string(depth - 1, '}');
    };
    // A string inside 256 arrays, already at the limit. Counting its brackets, or taking the
    // escaped quote for its end, would go past the limit and refuse valid text.
    const std::string strings = std::string(256, '[') + R"("[{\"[{")" + std::string(256, ']');
    const struct {
        const char* name;
        std::string text;
        const char* where;  // null: accepted
    } cases[] = {
        {"arrays at the limit", arrays(256), nullptr},
        {"arrays past the limit", arrays(257), "line 1, column 257"},
        {"objects at the limit", objects(256), nullptr},
        {"objects past the limit", objects(257), "line 1, column 1537"},  // after 256 times {"a":
        {"brackets in a string do not count", strings, nullptr},
        {"past the limit on a later line", "[\n" + arrays(256) + "]", "line 2, column 256"},
    };
    for (const auto& c : cases) {
        // All rows share one test body, so this puts the name of the row into a failure.
        SCOPED_TRACE(c.name);
        try {
            ParseJsonText(c.text, "deep.json");
            // Reached only if nothing was thrown, so a row that gives a place fails here.
            EXPECT_EQ(c.where, nullptr) << "accepted";
        } catch (const ContentError& e) {
            // Must stop the test and not merely note the failure: comparing a std::string with a
            // null pointer below is undefined.
            ASSERT_NE(c.where, nullptr) << e.what();
            EXPECT_EQ(e.file, "deep.json");
            EXPECT_EQ(e.where, c.where);
            EXPECT_EQ(e.expected, "expected arrays and objects nested at most 256 deep");
        }
    }
}

TEST_F(ContentLoaderTest, BadTemplateBuildsNothing) {
    Write("ok.json", R"({"name": "Ok"})");
    // The first child is good and the second lacks the required count; one mistake is enough to
    // refuse the whole template.
    Write("bad.json", R"({"children": [{"template": "ok.json"}, {"components": [{"type": "Probe"}]}]})");
    ContentLoader loader(registry, root.string());
    World world;
    EXPECT_THROW(loader.LoadTemplate("bad.json"), ContentError);
    EXPECT_EQ(world.GetRoot().GetChildCount(), 0u);
}

// Independent mistakes are all told, once each (a reference to a node of an unknown
// type is not judged); what failed is not kept, so the mended file loads on the next try.
TEST_F(ContentLoaderTest, EveryIndependentMistakeIsToldOnce) {
    Write("inner.json", R"({"components": [{"type": "Probe", "count": "three"}]})");
    Write("outer.json", R"({"children": [
        {"template": "inner.json"}, {"template": "inner.json"},
        {"id": "x", "components": [{"type": "Nope"}]},
        {"components": [{"type": "Probe", "count": 1, "speed": true, "label": 2, "other": "@x"}]}]})");
    // The same loader serves both tries; a new one for the second could not show that failures are
    // forgotten.
    ContentLoader loader(registry, root.string());
    try {
        loader.LoadTemplate("outer.json");
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        // The error's own file is that of the first line in its list, here the nested template.
        EXPECT_EQ(e.file, "inner.json");
        // The mistake in inner.json is told for the first of the two children that include it, and
        // not again for the second. The order is part of the check: label comes before speed,
        // although the file has them the other way round.
        const std::vector<std::string> lines = {
            "inner.json: /components/0/count: expected an integer, found the string \"three\" (referenced from "
            "outer.json at /children/0/template)",
            "outer.json: /children/2/components/0/type: expected a known component type, found unknown type \"Nope\"",
            "outer.json: /children/3/components/0/label: expected a string, found the number 2",
            "outer.json: /children/3/components/0/speed: expected a number, found the boolean true",
        };
        EXPECT_EQ(e.all, lines) << e.Report();
        // With four lines and a limit of two, the rest is only counted.
        EXPECT_EQ(e.Report(2), lines[0] + "\n" + lines[1] + "\n(2 more errors not shown)");
    }
    // Mends the file on disk under the same path, so only a loader that reads it again can
    // succeed.
    Write("inner.json", R"({"components": [{"type": "Probe", "count": 3}]})");
    Write("outer.json", R"({"children": [{"template": "inner.json"}]})");
    // The outer root and the one child made from inner.json.
    EXPECT_EQ(loader.LoadTemplate("outer.json")->GetNodeCount(), 2);
}

}  // namespace

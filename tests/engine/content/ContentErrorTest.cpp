// Every content error is one true line: exact texts, with the place, the
// quoted value and, for a referenced file, the file and place that refer to it.
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace engine;

namespace {

// An asset whose loader fails the way third-party readers do: a multi-line message.
struct Blob {};

// Lets a field refer to a component through an interface that is not itself a Component. It sits
// in an unnamed namespace, yet the expected message must say plain IGauge.
class IGauge {
public:
    virtual ~IGauge() = default;
};

// Has one field for each kind of value the cases get wrong: a number, references by component type
// and by interface, a template and an asset. Only the loader fills them; no test reads them back.
class Gauge : public Component, public IGauge {
public:
    int level = 0;
    // In content this is "@id" of a node, and that node must carry a Gauge.
    Ref<Gauge> twin;
    Ref<IGauge> reader;
    // Naming a file here makes the loader read that file too, so its errors carry the place of
    // this field as the referrer.
    std::shared_ptr<const Template> part;
    std::shared_ptr<const Blob> blob;
};

// Gives a node that exists but has no Gauge, so that a reference to it fails for the missing
// component and not for an unknown id.
class Plain : public Component {};

struct ErrorLine {
    const char* name;
    // Each pair is a path relative to the content root and the text of that file. One of them must
    // be "top.json", the file the test loads.
    std::vector<std::pair<std::string, std::string>> files;  // written before loading "top.json"
    // Compared with the whole of what(), so a change of wording in the loader has to be made here
    // as well.
    std::string line;
};

// Makes GoogleTest print the case's name instead of its files and texts.
void PrintTo(const ErrorLine& c, std::ostream* os) { *os << c.name; }

class ErrorLineTest : public ::testing::TestWithParam<ErrorLine> {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("poseway-errline-" + std::to_string(::getpid()));
        // Clears what a killed run with the same process id may have left. The directory itself is
        // made by the first Write.
        std::filesystem::remove_all(root);
        // The order of these calls is the order in which messages list the fields: level, twin,
        // reader, part, blob.
        registry.Component<Gauge>("Gauge")
            .Optional("level", &Gauge::level)
            .Optional("twin", &Gauge::twin)
            .Optional("reader", &Gauge::reader)
            .Optional("part", &Gauge::part)
            .Optional("blob", &Gauge::blob);
        registry.Component<Plain>("Plain");
        registry.Asset<Blob>("blob", [](const AssetContext&) -> std::shared_ptr<const Blob> {
            // The indent and the final newline are there on purpose: the expected line folds this
            // to "first problem; second problem", with neither left over.
            throw std::runtime_error("first problem\n  second problem\n");
        });
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Write(const std::string& path, const std::string& text) {
        // Creates the missing directories on the way, so a case can name "parts/mid.json" without
        // any setup of its own.
        std::filesystem::create_directories((root / path).parent_path());
        // Binary mode keeps the bytes as given, so line and column numbers and a raw NUL reach the
        // parser unchanged. The temporary stream closes the file at the end of the statement.
        std::ofstream(root / path, std::ios::binary) << text;
    }
    std::filesystem::path root;
    ContentRegistry registry;
};

TEST_P(ErrorLineTest, IsOneExactLine) {
    // All files must be there before loading starts, since top.json may pull in the others.
    for (auto& [path, text] : GetParam().files) Write(path, text);
    ContentLoader loader(registry, root.string());
    try {
        loader.LoadTemplate("top.json");
        // Reached only when nothing was thrown; without it a file that loads by mistake would pass
        // the test.
        ADD_FAILURE() << "expected a ContentError";
    } catch (const ContentError& e) {
        // Made a std::string so that the texts are compared and not the two pointers.
        EXPECT_EQ(std::string(e.what()), GetParam().line);
    }
}

// Turns each '~' into a NUL byte. A NUL inside the literal itself would end the text early when it
// is converted to std::string. In the one case that uses this, the '~' is the 30th character,
// which is the column the message must give.
std::string Nul(std::string s) {
    for (auto& c : s)
        if (c == '~') c = '\0';
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorLineTest,
    ::testing::Values(
        ErrorLine{
            "RootIsNamedSlash", {{"top.json", "[1]"}}, "top.json: /: expected a node object, found an array of 1"},
        ErrorLine{"UnknownFieldAtRoot",
                  {{"top.json", R"({"components": [{"type": "Gauge", "level": 1}], "nmae": 1})"}},
                  "top.json: /nmae: expected a node field (id, name, tag, layer, active, position, rotation, scale, "
                  "components, children, template), found unknown field \"nmae\" (did you mean \"name\"?)"},
        ErrorLine{
            "NewlineInAKeyIsEscaped",
            {{"top.json", R"({"components": [{"type": "Gauge", "lev\nel": 1}]})"}},
            "top.json: /components/0/lev\\nel: expected a field of Gauge (level, twin, reader, part, blob), found "
            "unknown field \"lev\\nel\" (did you mean \"level\"?)"},
        ErrorLine{"NulInATypeNameIsEscaped",
                  {{"top.json", R"({"components": [{"type": "Gau\u0000ge"}]})"}},
                  "top.json: /components/0/type: expected a known component type, found unknown type \"Gau\\0ge\" "
                  "(did you mean \"Gauge\"?)"},
        ErrorLine{"RawNulInTheText",
                  {{"top.json", Nul(R"({"components": [{"type": "Gau~ge"}]})")}},
                  "top.json: line 1, column 30: expected valid JSON (syntax error while parsing value - invalid "
                  "string: control character U+0000 (NUL) must be escaped to \\u0000; last read: '\"Gau<U+0000>')"},
        ErrorLine{"NulInAStringValue",
                  {{"top.json", R"({"components": [{"type": "Gauge", "level": "a\u0000b"}]})"}},
                  "top.json: /components/0/level: expected an integer, found the string \"a\\u0000b\""},
        ErrorLine{"NewlineInAPath",
                  {{"top.json", R"({"children": [{"template": "parts/a\nb.json"}]})"}},
                  "top.json: /children/0/template: expected a template file, found \"parts/a\\nb.json\" which does "
                  "not exist"},
        ErrorLine{"ComponentTypeAsContentNamesIt",
                  {{"top.json", R"({"children": [{"id": "p", "components": [{"type": "Plain"}]}],
                                  "components": [{"type": "Gauge", "twin": "@p"}]})"}},
                  "top.json: /components/0/twin: expected a reference to a node with a Gauge component, found the "
                  "string \"@p\" which has none"},
        ErrorLine{"InterfaceWithoutNamespaces",
                  {{"top.json", R"({"children": [{"id": "p", "components": [{"type": "Plain"}]}],
                                  "components": [{"type": "Gauge", "reader": "@p"}]})"}},
                  "top.json: /components/0/reader: expected a reference to a node with a IGauge component, found "
                  "the string \"@p\" which has none"},
        ErrorLine{"ErrorInAReferencedTemplate",
                  {{"top.json", R"({"children": [{"name": "A"}, {"template": "parts/mid.json"}]})"},
                   {"parts/mid.json", R"({"components": [{"type": "Gauge", "level": "high"}]})"}},
                  "parts/mid.json: /components/0/level: expected an integer, found the string \"high\" (referenced "
                  "from top.json at /children/1/template)"},
        ErrorLine{"OnlyTheNearestHolderIsNamed",
                  {{"top.json", R"({"components": [{"type": "Gauge", "part": "parts/mid.json"}]})"},
                   {"parts/mid.json", R"({"children": [{"template": "parts/leaf.json"}]})"},
                   {"parts/leaf.json", R"({"layer": 40})"}},
                  "parts/leaf.json: /layer: expected a layer number 0..31, found the number 40 (referenced from "
                  "parts/mid.json at /children/0/template)"},
        ErrorLine{
            "UnparsableReferencedTemplate",
            {{"top.json", R"({"children": [{"template": "parts/mid.json"}]})"}, {"parts/mid.json", "{\n  \"a\": }"}},
            "parts/mid.json: line 2, column 8: expected valid JSON (syntax error while parsing value - unexpected "
            "'}'; expected '[', '{', or a literal) (referenced from top.json at /children/0/template)"},
        ErrorLine{"AMissingReferenceIsTheHoldersError",
                  {{"top.json", R"({"children": [{"template": "parts/none.json"}]})"}},
                  "top.json: /children/0/template: expected a template file, found \"parts/none.json\" which does not "
                  "exist"},
        ErrorLine{"ATemplateThatIncludesItself",
                  {{"top.json", R"({"children": [{"template": "parts/mid.json"}]})"},
                   {"parts/mid.json", R"({"children": [{"template": "top.json"}]})"}},
                  "parts/mid.json: /children/0/template: expected a template that does not include itself, found "
                  "top.json -> parts/mid.json -> top.json (referenced from top.json at /children/0/template)"},
        ErrorLine{
            "AnAssetLoadersMultiLineMessageIsFolded",
            {{"top.json", R"({"components": [{"type": "Gauge", "blob": "things/b.blob"}]})"}, {"things/b.blob", "x"}},
            "things/b.blob: /: expected a valid blob (first problem; second problem) (referenced from top.json "
            "at /components/0/blob)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

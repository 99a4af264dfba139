/*
 * Checks the text helpers that keep messages readable: quoting and folding must leave no raw
 * control character or line break, and type names must come out as written in source.
 */
#include "engine/core/Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace outer::inner {
struct Gadget {};
template <class T>
struct Box {};
}  // namespace outer::inner

struct TextCase {
    std::string in, quoted, folded;
};

TEST(TextTest, QuoteAndFoldKeepAMessageOnOneLine) {
    // The length 8 is needed to keep the text after the NUL: three letters, the NUL and four more.
    // Folding drops indentation after a break and trailing breaks, but escapes a tab or carriage
    // return.
    const std::vector<TextCase> cases = {
        {"plain", "\"plain\"", "plain"},
        {"a\nb", "\"a\\nb\"", "a; b"},
        {std::string("cut\0here", 8), "\"cut\\0here\"", "cut\\0here"},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\"", "say \"hi\" \\ bye"},
        {"tab\there\r\x01", "\"tab\\there\\r\\x01\"", "tab\\there\\r\\x01"},
        {"first.\n in Accessor.\n\n", "\"first.\\n in Accessor.\\n\\n\"", "first.; in Accessor."},
        {"", "\"\"", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(engine::Quote(c.in), c.quoted) << engine::EscapeControls(c.in);
        EXPECT_EQ(engine::FoldLines(c.in), c.folded) << engine::EscapeControls(c.in);
    }
}

TEST(TextTest, ShortTypeNameIsTheSourceNameWithoutNamespaces) {
    EXPECT_EQ(engine::ShortTypeName(typeid(outer::inner::Gadget)), "Gadget");
    // Namespaces must go from the template argument too, not just from the front of the name.
    EXPECT_EQ(engine::ShortTypeName(typeid(outer::inner::Box<outer::inner::Gadget>)), "Box<Gadget>");
    EXPECT_EQ(engine::ShortTypeName(typeid(int)), "int");
    EXPECT_EQ(engine::FullTypeName(typeid(outer::inner::Box<outer::inner::Gadget>)),
              "(anonymous namespace)::outer::inner::Box<(anonymous namespace)::outer::inner::Gadget>");
}

}  // namespace

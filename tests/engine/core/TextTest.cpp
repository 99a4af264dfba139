/*
 * Checks the helpers that make error messages readable: quoting and folding text onto one line,
 * cutting long quoted values, suggesting a near name and printing type names. Most checks are
 * tables of input and expected output. Failure messages in the first test pass the input through
 * EscapeControls, so that control characters show up in the log.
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
    // The text with a zero byte is given its length, 3 + 1 + 4 = 8, because a plain literal would
    // end at the zero. Folding drops line breaks at the end and leaves one space after the
    // semicolon.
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

TEST(TextTest, QuotedValuesAreCutAndCuttingAgainChangesNothing) {
    // Eighty characters are the most that stay whole; a longer value keeps 77 and gains three
    // dots, which makes 80 again.
    const std::string x80(80, 'x'), x77(77, 'x'), e(200, 'e');
    std::string eacute;
    // Two bytes make one character here, so the cut after 77 characters falls at byte 154.
    for (int i = 0; i < 100; ++i) eacute += "\xc3\xa9";
    std::string esc76;
    // With 76 letters before it, the escape is the 77th character and the last one kept.
    for (int i = 0; i < 76; ++i) esc76 += 'a';
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"found \"" + x80 + "\" there", "found \"" + x80 + "\" there"},
        {"found \"" + x80 + "x\" there", "found \"" + x77 + "...\" there"},
        {"\"" + e + "\" and \"short\"", "\"" + std::string(77, 'e') + "...\" and \"short\""},
        // Escapes and UTF-8 count as one character and are never split.
        {"\"" + esc76 + "\\n" + e + "\"", "\"" + esc76 + "\\n...\""},
        {"\"" + eacute + "\"", "\"" + eacute.substr(0, 77 * 2) + "...\""},
        {"\"" + esc76 + "\\\"" + e + "\"", "\"" + esc76 + "\\\"...\""},
        {"last read: '\"" + e, "last read: '\"" + std::string(77, 'e') + "..."},
        {"no quotes " + e, "no quotes " + e},
    };
    for (auto& [in, out] : cases) {
        EXPECT_EQ(engine::ShortenQuoted(in), out) << in;
        // A cut value is 80 characters long, within the limit, so a second pass must leave it
        // alone.
        EXPECT_EQ(engine::ShortenQuoted(out), out) << out;
    }
}

TEST(TextTest, NearestNameIsTheSameButForCaseOrASlip) {
    const std::vector<std::string> bones = {"upper_arm.L", "upper_arm.R", "Hips", "Spine", "Upper_Leg.L"};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Upper_Arm.L", "upper_arm.L"},  // case first, though another is as near by edits
        {"HIPS", "Hips"},
        {"upper_arm.K", "upper_arm.L"},
        {"Spin", "Spine"},
        {"Sipne", "Spine"},  // two edits in five characters
        {"Head", ""},        // nothing near
        {"Hipsters", ""},    // four edits: not a slip
        {"Spine", ""},       // found: nothing to suggest
        {"", ""},
    };
    for (auto& [name, nearest] : cases) EXPECT_EQ(engine::NearestName(name, bones), nearest) << name;
    // Both names are one edit away, and the earlier in the list wins.
    EXPECT_EQ(engine::NearestName("x", {"y", "xy"}), "y");
    // Two edits would replace the whole of a name of two letters.
    EXPECT_EQ(engine::NearestName("id", {"xy"}), "");
    EXPECT_EQ(engine::DidYouMean("centre", {"center", "size"}), " (did you mean \"center\"?)");
    EXPECT_EQ(engine::DidYouMean("colour", {"center", "size"}), "");
}

TEST(TextTest, ShortTypeNameIsTheSourceNameWithoutNamespaces) {
    EXPECT_EQ(engine::ShortTypeName(typeid(outer::inner::Gadget)), "Gadget");
    EXPECT_EQ(engine::ShortTypeName(typeid(outer::inner::Box<outer::inner::Gadget>)), "Box<Gadget>");
    EXPECT_EQ(engine::ShortTypeName(typeid(int)), "int");
    // The full name keeps the namespaces, also inside the template argument, where the short one
    // drops them.
    EXPECT_EQ(engine::FullTypeName(typeid(outer::inner::Box<outer::inner::Gadget>)),
              "(anonymous namespace)::outer::inner::Box<(anonymous namespace)::outer::inner::Gadget>");
}

}  // namespace

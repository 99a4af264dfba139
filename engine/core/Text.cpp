/*
 * Builds the pieces of diagnostic lines. One escaping routine serves both bare and quoted text,
 * and ShortenQuoted parses the quoted form again, so the two must agree on what an escape looks
 * like. Name suggestions try a match that ignores case before they fall back on edit distance.
 * Type names are demangled first and then stripped of their qualifiers. No function keeps state
 * between calls.
 */
#include "engine/core/Text.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine {

namespace {

void Escape(std::string& out, std::string_view s, bool quotes) {
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            // Quoted text escapes the backslash and the double quote too, which lets ShortenQuoted
            // tell a quote inside a value from the one that ends it.
            case '\\': out += quotes ? "\\\\" : "\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            case '"': out += quotes ? "\\\"" : "\""; break;
            default:
                // Bytes from 0x80 up fall through to the plain case, so UTF-8 sequences stay
                // intact.
                if (c < 0x20 || c == 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out += ch;
                }
        }
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string EscapeControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    Escape(out, s, false);
    return out;
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    Escape(out, s, true);
    return out + "\"";
}

std::string FoldLines(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        auto end = s.find('\n');
        auto line = s.substr(0, end);
        // A last line without a newline leaves nothing to read, which ends the loop.
        s = end == std::string_view::npos ? std::string_view{} : s.substr(end + 1);
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
        if (line.empty()) continue;
        if (!out.empty()) out += "; ";
        out += line;
    }
    // Escaping comes last, after the newlines are gone, so it only touches control characters left
    // inside a line, such as a tab between two words.
    return EscapeControls(out);
}

std::string ShortenQuoted(std::string_view line, size_t most) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] != '"') {
            out += line[i++];
            continue;
        }
        // One quoted value: its characters, each escape or UTF-8 sequence counted as one.
        size_t start = ++i, kept = start, count = 0;
        // An escaped quote does not end the value, because the step below jumps over the backslash
        // and the character after it together.
        while (i < line.size() && line[i] != '"') {
            size_t n = 1;
            if (line[i] == '\\' && i + 1 < line.size())
                n = line[i + 1] == 'x' ? 4 : line[i + 1] == 'u' ? 6 : 2;
            else
                while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
            // An escape cut off by the end of the line would step past it, so the index is
            // clamped.
            i = std::min(i + n, line.size());
            // What is kept and "..." together are `most`, so that cutting again changes nothing.
            if (++count + 3 <= most) kept = i;
        }
        const size_t end = i;
        const bool closed = i < line.size();
        if (closed) ++i;
        out += '"';
        // With a limit of 80, a value of 80 characters passes whole, while one of 81 keeps its
        // first 77 and gains the three dots.
        if (count <= most)
            out.append(line, start, end - start);
        else
            out.append(line, start, kept - start) += "...";
        // A quote left open at the end of the line stays open in the result.
        if (closed) out += '"';
    }
    return out;
}

namespace {

// Levenshtein distance with one row in place of the full table: after pass i, row[j] is the cost
// of turning the first i characters of a into the first j of b. For "cat" and "cut" the result is
// 1.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old value is the diagonal neighbour of the next column, so it is saved before
            // being overwritten.
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string NearestName(std::string_view name, const std::vector<std::string>& names) {
    // Names past this are not slips of the hand, and comparing them costs too much.
    constexpr size_t kLongest = 256;
    if (name.empty() || name.size() > kLongest) return "";
    const std::string lower = Lower(name);
    // A difference in case alone wins outright, before any distance is measured. An identical name
    // is skipped, here and below, so a name is never suggested for itself.
    for (auto& n : names)
        if (n != name && Lower(n) == lower) return n;
    // A slip: one edit in a short name, two or one in four characters in a longer one, at most three.
    const size_t most = name.size() <= 3 ? 1 : std::min<size_t>(3, std::max<size_t>(2, name.size() / 4));
    std::string best;
    // Starting one past the limit makes the strict comparison below enforce it, and the first of
    // several equally near names wins. The limit is 1 edit up to 3 characters, 2 from 4 to 11, and
    // 3 from 12 on.
    size_t bestDistance = most + 1;
    for (auto& n : names) {
        if (n == name || n.size() > kLongest) continue;
        size_t d = EditDistance(lower, Lower(n));
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& names) {
    auto nearest = NearestName(name, names);
    return nearest.empty() ? "" : " (did you mean " + Quote(nearest) + "?)";
}

std::string FullTypeName(std::type_index type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, so the pointer releases it with free.
    std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && full ? full.get() : type.name();
}

std::string ShortTypeName(std::type_index type) {
    std::string name = FullTypeName(type);
    // Removed before the scan, whose rule for qualifiers covers only identifiers: the parentheses
    // and the space would be copied out as ordinary text.
    const std::string anonymous = "(anonymous namespace)::";
    for (auto p = name.find(anonymous); p != std::string::npos; p = name.find(anonymous))
        name.erase(p, anonymous.size());
    // Drop every qualifier: an identifier followed by "::".
    std::string out;
    size_t start = 0;
    // The start index marks text not yet copied. Punctuation copies it out, and "::" discards it,
    // so "engine::Ref<engine::Node>" gives "Ref<" and then "Node>".
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool word = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        if (!word && c != ':') {
            out.append(name, start, i + 1 - start);
            start = i + 1;
        } else if (c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    out.append(name, start, std::string::npos);
    return out;
}

}  // namespace engine

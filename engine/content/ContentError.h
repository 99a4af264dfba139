#pragma once
// The one error that bad content gets, and what an asset loader is told about
// the file it loads. Light on purpose: anything that loads content may include it.
#include "engine/core/Text.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// One clear error on one line: the file, the place in it (line:column, or a JSON
// path with "/" for the file's root) and what was expected. An error inside a
// file that another one references also names the file and place of the reference.
struct ContentError : std::runtime_error {
    ContentError(std::string file, std::string where, std::string expected, std::string referencedFrom = "",
                 std::string referencedAt = "")
        : std::runtime_error(Format(file, where, expected, referencedFrom, referencedAt)),
          file(EscapeControls(file)),
          where(Place(where)),
          expected(ShortenQuoted(EscapeControls(expected))),
          referencedFrom(EscapeControls(referencedFrom)),
          referencedAt(referencedAt.empty() ? "" : Place(referencedAt)) {}
    // This error as seen from the file that holds the reference to `file`, once: the nearest holder is named.
    ContentError ReferencedFrom(const std::string& holder, const std::string& at) const {
        if (!referencedFrom.empty() || holder == file) return *this;
        return ContentError(file, where, expected, holder, at.empty() ? "/" : at);
    }
    std::string file, where, expected, referencedFrom, referencedAt;
    // The file is not of the kind its reference asked for: the reference is the
    // mistake, and the loader blames the file that holds it.
    bool ofReference = false;
    // Every mistake of the load, this one first, when the loader went on past it.
    std::vector<std::string> all;
    // What to print: the mistakes one a line, at most `limit`, then how many more there are.
    std::string Report(size_t limit = 20) const {
        if (all.empty()) return what();
        std::string out;
        for (size_t i = 0; i < all.size() && i < limit; ++i) out += (i ? "\n" : "") + all[i];
        if (all.size() > limit) out += "\n(" + std::to_string(all.size() - limit) + " more errors not shown)";
        return out;
    }

private:
    // A JSON path whose keys, which are not quoted, are cut like quoted values.
    static std::string Place(const std::string& where) {
        if (where.empty()) return "/";
        std::string out, escaped = EscapeControls(where);
        size_t start = 0;
        for (size_t end; start <= escaped.size(); start = end + 1) {
            end = std::min(escaped.find('/', start), escaped.size());
            if (start > 0) out += '/';
            // Cut to exactly kMostQuoted, so that cutting again changes nothing.
            if (end - start > kMostQuoted)
                out.append(escaped, start, kMostQuoted - 3) += "...";
            else
                out.append(escaped, start, end - start);
        }
        return out;
    }
    static std::string Format(const std::string& file, const std::string& where, const std::string& expected,
                              const std::string& from, const std::string& at) {
        std::string line = EscapeControls(file) + ": " + Place(where) + ": " + ShortenQuoted(EscapeControls(expected));
        if (!from.empty()) line += " (referenced from " + EscapeControls(from) + " at " + Place(at) + ")";
        return line;
    }
    static constexpr size_t kMostQuoted = 80;
};

// Where an asset is being loaded from, for its loader.
struct AssetContext {
    std::string contentRoot;  // the content directory
    std::string path;         // content-relative path of the asset
    std::string fullPath;     // contentRoot + "/" + path
    class ContentLoader* loader = nullptr;
    // Throws a ContentError about this asset at `where`.
    [[noreturn]] void Fail(const std::string& where, const std::string& expected) const {
        throw ContentError(path, where, expected);
    }
    // The file is of another kind altogether: `found` says what it is ("which is a
    // glTF model"); the error names the file holding the reference.
    [[noreturn]] void FailKind(const std::string& found) const {
        ContentError e(path, "/", found);
        e.ofReference = true;
        throw e;
    }
    // A warning about this asset at `where`, through the loader's list (ContentLoader::Warn).
    void Warn(const std::string& where, const std::string& text) const;
};

}  // namespace engine

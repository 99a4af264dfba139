#pragma once
// The one error that bad content gets, and what an asset loader is told about
// the file it loads. Light on purpose: anything that loads content may include it.
#include <stdexcept>
#include <string>

namespace engine {

// One clear error: the file, the place in it (line:column or JSON path) and what was expected.
struct ContentError : std::runtime_error {
    ContentError(std::string file, std::string where, std::string expected)
        : std::runtime_error(file + ": " + (where.empty() ? "/" : where) + ": " + expected),
          file(std::move(file)),
          where(std::move(where)),
          expected(std::move(expected)) {}
    std::string file, where, expected;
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
};

}  // namespace engine

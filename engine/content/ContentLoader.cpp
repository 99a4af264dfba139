/*
 * Turns JSON files of the content directory into shared templates, and hands asset files to the
 * loaders registered for their types. A template's text is checked for depth, parsed, indexed node
 * by node and then built; a reference met on the way calls back into the loader, so loads nest.
 * Impl holds what nested loads share: the caches, the stack of templates being read and the
 * mistakes gathered so far. Outermost wraps the loads, and its outermost call turns those mistakes
 * into one error. Reload repeats the loads and refills the template objects that callers already
 * hold.
 */
#include "engine/content/ContentLoader.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/content/JsonText.h"
#include "engine/content/NumberField.h"
#include "engine/content/TemplateDesc.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace engine {

using nlohmann::json;

// State shared by nested loads. The caches and warnings outlive a load; the error lists and the
// failed maps are emptied when the outermost load ends, so a file corrected on disk is read afresh
// by the next one.
struct ContentLoader::Impl {
    std::map<std::string, std::shared_ptr<const Template>> templates;
    // Keyed by type as well as path, so one file loaded as two asset types has two entries.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assets;
    // Paths of the templates being parsed now, outermost first. A path that turns up here again
    // includes itself.
    std::vector<std::string> loading;
    std::vector<std::string> warnings;
    // While a load is under way: the mistakes so far, and the files found bad with their first mistake.
    int depth = 0;
    // Parallel to alsoIn: Report adds to both, and an index means the same mistake in each.
    std::vector<ContentError> errors;
    std::vector<std::set<std::string>> alsoIn;  // by error: the files it was found in
    std::map<std::string, ContentError> failedTemplates;
    std::map<std::pair<std::type_index, std::string>, ContentError> failedAssets;
    // While reloading: the templates as they were, and the new trees waiting to replace theirs.
    std::map<std::string, std::shared_ptr<const Template>>* reloading = nullptr;
    // A freshly parsed tree, held back until the whole reload has succeeded.
    struct PendingTree {
        std::unique_ptr<TemplateNodeDesc> root;
        int count = 0;
    };
    std::map<std::string, PendingTree> pendingTrees;
};

ContentLoader::ContentLoader(ContentRegistry& registry, std::string contentRoot)
    : _registry(registry), _root(std::move(contentRoot)), _impl(std::make_unique<Impl>()) {}

ContentLoader::~ContentLoader() = default;

// Walks the whole cache and returns shared pointers, so the caller keeps these assets alive even
// after Reload has replaced them in the cache.
std::vector<std::shared_ptr<const void>> ContentLoader::LoadedAssetsOf(std::type_index type) const {
    std::vector<std::shared_ptr<const void>> out;
    for (auto& [key, asset] : _impl->assets)
        if (key.first == type) out.push_back(asset);
    return out;
}

// The ContentError is built for its one-line format and is not thrown. Warnings pile up over the
// loader's life, reloads included.
void ContentLoader::Warn(const std::string& file, const std::string& where, const std::string& text) {
    ContentError line(file, where, text);
    Log::Warning(line.what());
    _impl->warnings.emplace_back(line.what());
}

const std::vector<std::string>& ContentLoader::GetWarnings() const { return _impl->warnings; }

// Counts the mistakes of the load under way and is 0 outside one. Comparing the count before and
// after a step shows whether the step added a new mistake.
size_t ContentLoader::GetErrorCount() const { return _impl->errors.size(); }

// Without a loader there is no list to add to, so the warning goes to the log alone.
void AssetContext::Warn(const std::string& where, const std::string& text) const {
    if (loader)
        loader->Warn(path, where, text);
    else
        Log::Warning(ContentError(path, where, text).what());
}

// Words for the "found ..." half of an error. Containers are described by kind or size and not
// printed, which keeps the message short: [1, 2] becomes "an array of 2", while "a" becomes the
// string with its quotes.
std::string DescribeJson(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return std::string("the boolean ") + (v.get<bool>() ? "true" : "false");
        case json::value_t::string: return "the string " + v.dump();
        case json::value_t::array: return "an array of " + std::to_string(v.size());
        case json::value_t::object: return "an object";
        default: return "the number " + v.dump();
    }
}

namespace {

std::string LineColumn(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Deep nesting is refused before parsing: everything that walks a document
// afterwards (copies, checks, the scene builder) may then recurse freely.
void CheckDepth(const std::string& text, const std::string& file) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string and brackets after
            // it are still read as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                throw ContentError(
                    file, LineColumn(text, i),
                    "expected arrays and objects nested at most " + std::to_string(kMaxJsonDepth) + " deep");
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take the count below zero; the parser then refuses the
            // text.
            --depth;
        }
    }
}

}  // namespace

// The depth check has to run before the parser builds the document. Failures of either leave as a
// ContentError that names the file.
json ParseJsonText(const std::string& text, const std::string& file) {
    CheckDepth(text, file);
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // The library's message starts with its own error id and position. The text after the
        // first ": " that follows "parse error" is kept, since the position is worked out again
        // below; a message of another shape is kept whole.
        auto colon = what.find(": ", what.find("parse error"));
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        // byte counts from 1, so the offset is one less; 0 is handled apart because subtracting
        // from it would wrap round.
        throw ContentError(file, LineColumn(text, e.byte == 0 ? 0 : e.byte - 1),
                           "expected valid JSON (" + detail + ")");
    } catch (const json::exception& e) {
        // Numbers too large for any type, invalid UTF-8 in strings.
        throw ContentError(file, "/", std::string("expected valid JSON (") + e.what() + ")");
    }
}

namespace {

// A path inside the content directory: relative, no "..", and nothing that
// could cut a message or a file name short (NUL, newline and other controls).
bool IsSafeRelative(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
    // Compared as unsigned, so that UTF-8 bytes of 0x80 and above do not count as negative and get
    // refused as controls.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    // Compared part by part: "a/../b" is refused, while a file named "a..b" passes.
    for (auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}

}  // namespace

// Returns text to be appended directly to a "does not exist" message, and an empty string for a
// path that is too long or not an acceptable relative one.
std::string ContentLoader::NearestPath(const std::string& path) const {
    // The files beside where it would be: a slip is in the name, not the folder.
    if (path.size() > 256 || !IsSafeRelative(path)) return "";
    auto folder = std::filesystem::path(path).parent_path();
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that does not exist gives no entries instead of an exception
    // that would hide the real mistake. The folder is put back before each name, so that
    // candidates compare with the full relative path.
    for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(_root) / folder, ec))
        if (entry.is_regular_file(ec)) names.push_back((folder / entry.path().filename()).generic_string());
    return DidYouMean(path, names);
}

// The path test runs first, so a refused path does not reach the disk. A directory gives false,
// and so does a failed query.
bool ContentLoader::Exists(const std::string& path) const {
    std::error_code ec;
    return IsSafeRelative(path) && std::filesystem::is_regular_file(_root + "/" + path, ec);
}

// Both errors blame fromFile at where, not path: when the file is missing, the mistake is in the
// reference to it.
std::string ContentLoader::ReadText(const std::string& path, const std::string& fromFile,
                                    const std::string& where) const {
    if (!IsSafeRelative(path))
        throw ContentError(fromFile, where,
                           "expected a relative path inside the content directory, found " + Quote(path));
    // Binary mode keeps line endings as they are, so byte offsets in the text match those in the
    // file.
    std::ifstream in(_root + "/" + path, std::ios::binary);
    if (!in)
        throw ContentError(
            fromFile, where,
            "expected an existing file, found " + Quote(path) + " which does not exist" + NearestPath(path));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps a mistake so that the load can go on and find more. Returns false when no load is under
// way, as there is then nothing to gather it for.
bool ContentLoader::Report(const ContentError& error) {
    if (_impl->depth == 0) return false;
    // One line a mistake, however many files reach it: a model without a skin
    // fails the same way in every controller that names it.
    for (size_t i = 0; i < _impl->errors.size(); ++i) {
        auto& seen = _impl->errors[i];
        // The file is left out of the comparison on purpose: the same place and expectation in two
        // files makes one entry, and alsoIn remembers both files.
        if (seen.where != error.where || seen.expected != error.expected) continue;
        _impl->alsoIn[i].insert(error.file);
        return true;
    }
    _impl->errors.push_back(error);
    _impl->alsoIn.push_back({error.file});
    return true;
}

// Runs load, and at the outermost level also settles the gathered mistakes. A nested call lets its
// exception pass to the load around it. load has to return a value, because the result is stored
// before the errors are looked at.
template <class F>
auto ContentLoader::Outermost(F&& load) -> decltype(load()) {
    auto& impl = *_impl;
    const bool outer = impl.depth == 0;
    ++impl.depth;
    // Runs on return and on exception alike, so depth stays balanced. The outermost exit also
    // forgets the mistakes and failed files, which hold for one load.
    struct Leave {
        Impl& impl;
        bool outer;
        ~Leave() {
            --impl.depth;
            if (!outer) return;
            impl.errors.clear();
            impl.alsoIn.clear();
            impl.failedTemplates.clear();
            impl.failedAssets.clear();
        }
    } leave{impl, outer};
    if (!outer) return load();
    try {
        auto result = load();
        // load can return normally although mistakes were reported on the way. Throwing here leads
        // into the handler below, so both kinds of failure are put together in one place.
        if (!impl.errors.empty()) throw impl.errors.front();
        return result;
    } catch (const ContentError& e) {
        // An error that is already in the list matches its own entry and adds no second line.
        Report(e);
        // A copy, since Leave empties the list while the exception is on its way out.
        ContentError first = impl.errors.front();
        for (size_t i = 0; i < impl.errors.size(); ++i) {
            std::string line = impl.errors[i].what();
            // alsoIn holds at least the file the mistake was first found in, so the subtraction
            // cannot wrap. Three files give "(the same in 2 more files)".
            if (size_t more = impl.alsoIn[i].size() - 1)
                line += " (the same in " + std::to_string(more) + " more file" + (more > 1 ? "s" : "") + ")";
            first.all.push_back(line);
        }
        throw first;
    }
}

// Fails a file whose loading added mistakes to the list without throwing. before is the length of
// the list when the file was started; the entries from there on get the reference that led to
// them, and the first of them is thrown. With no new entries it simply returns.
void ContentLoader::ThrowNewErrors(size_t before, const std::string& path, const std::string& fromFile,
                                   const std::string& where) {
    auto& errors = _impl->errors;
    if (errors.size() <= before) return;
    if (fromFile != path)
        for (size_t i = before; i < errors.size(); ++i) errors[i] = errors[i].ReferencedFrom(fromFile, where);
    throw errors[before];
}

// Returns the cached asset or loads it with the loader registered for type. fromFile and where
// name the reference; fromFile equal to path means that there is no separate file to blame.
std::shared_ptr<const void> ContentLoader::LoadAssetOf(std::type_index type, const std::string& path,
                                                       const std::string& fromFile, const std::string& where) {
    return Outermost([&]() -> std::shared_ptr<const void> {
        auto key = std::make_pair(type, path);
        if (auto it = _impl->assets.find(key); it != _impl->assets.end()) return it->second;
        // A file that failed earlier in this load is not read again. The stored error has this
        // reference added to it, unless it already names one.
        if (auto it = _impl->failedAssets.find(key); it != _impl->failedAssets.end())
            throw fromFile == path ? it->second : it->second.ReferencedFrom(fromFile, where);
        const auto* kind = _registry.FindAsset(type);
        if (!kind) throw ContentError(fromFile, where, "an asset type that no facility registered");
        if (!IsSafeRelative(path))
            throw ContentError(
                fromFile, where,
                "expected a relative " + kind->kind + " path inside the content directory, found " + Quote(path));
        // Tested here so that the message can name the kind of file the reference asked for.
        if (!Exists(path))
            throw ContentError(fromFile, where,
                               "expected a " + kind->kind + " file, found " + Quote(path) + " which does not exist" +
                                   NearestPath(path));
        AssetContext ctx{_root, path, _root + "/" + path, this};
        std::shared_ptr<const void> asset;
        const size_t before = _impl->errors.size();
        try {
            // The inner try turns whatever standard exception a loader throws into a ContentError
            // about the asset; the outer one decides which file gets the blame. An error that is a
            // ContentError already passes through unchanged.
            try {
                asset = kind->load(ctx);
            } catch (const ContentError&) {
                throw;
            } catch (const std::exception& e) {
                throw ContentError(path, "/",
                                   std::string("expected a valid ") + kind->kind + " (" + FoldLines(e.what()) + ")");
            }
            // A loader may also signal failure by returning null, which must not get into the
            // cache.
            if (!asset) throw ContentError(path, "/", "expected a valid " + kind->kind);
        } catch (const ContentError& e) {
            // The file is of another kind, so the error is written anew against the reference. It
            // is not remembered as a failure of the file, since it belongs to this one place.
            if (e.ofReference)
                throw ContentError(fromFile, fromFile == path ? "/" : where,
                                   "expected a " + kind->kind + " file, found " + Quote(path) + " " + e.expected);
            // Stored before the reference is added, so that another file naming the same asset
            // gets its own place in the message.
            _impl->failedAssets.emplace(key, e);
            if (fromFile == path) throw;
            throw e.ReferencedFrom(fromFile, where);
        }
        // The loader returned an asset but new mistakes were reported meanwhile, perhaps in a file
        // it loaded in turn, so the asset counts as failed.
        if (_impl->errors.size() > before) {
            _impl->failedAssets.emplace(key, _impl->errors[before]);
            ThrowNewErrors(before, path, fromFile, where);
        }
        _impl->assets[key] = asset;
        return asset;
    });
}

// Turns "@door" into the index of the node whose id is "door". ids is filled by Index for the
// whole file beforehand, so a reference may point to a node further down. A lone "@" is refused
// for want of a name.
int ParseContext::ResolveId(const json& v, const std::string& where, const char* what) const {
    if (!v.is_string() || v.get<std::string>().size() < 2 || v.get<std::string>()[0] != '@')
        Fail(where, std::string("expected a reference to ") + what + " (\"@id\"), found " + DescribeJson(v));
    auto id = v.get<std::string>().substr(1);
    auto it = ids.find(id);
    if (it == ids.end())
        Fail(where, std::string("expected a reference to ") + what + ", found " + Quote("@" + id) +
                        " which names nothing in this file");
    return it->second;
}

// Passes on this file and place, so that an error in the asset can tell where it was asked for.
std::shared_ptr<const void> ParseContext::LoadAsset(std::type_index type, const json& v, const std::string& where) {
    if (!v.is_string()) {
        auto* kind = registry.FindAsset(type);
        Fail(where, "expected a " + std::string(kind ? kind->kind : "asset") + " path, found " + DescribeJson(v));
    }
    return loader.LoadAssetOf(type, v.get<std::string>(), file, where);
}

std::shared_ptr<const Template> ParseContext::LoadTemplate(const json& v, const std::string& where) {
    if (!v.is_string()) Fail(where, "expected a template path, found " + DescribeJson(v));
    auto path = v.get<std::string>();
    // ReadText would find a missing file too, but its message does not say that a template was
    // expected.
    if (!loader.Exists(path))
        Fail(where,
             "expected a template file, found " + Quote(path) + " which does not exist" + loader.NearestPath(path));
    return loader.LoadTemplateFrom(path, file, where);
}

float ParseFloat(const json& v, const std::string& where, ParseContext& ctx) { return ReadNumber(v, ctx.file, where); }

// Bounds come as long double so that signed and unsigned 64-bit ranges go through one comparison.
// A number written as 2.0 is stored as floating point by the JSON library and is refused.
long long ParseInteger(const json& v, const std::string& where, ParseContext& ctx, long double lo, long double hi) {
    auto range = [&] {
        return "an integer from " + std::to_string(static_cast<long long>(lo)) + " to " +
               (hi > static_cast<long double>(std::numeric_limits<long long>::max())
                    ? std::to_string(std::numeric_limits<unsigned long long>::max())
                    : std::to_string(static_cast<long long>(hi)));
    };
    if (!v.is_number_integer()) ctx.Fail(where, "expected an integer, found " + DescribeJson(v));
    // Read by its stored sign: a value above the signed maximum would turn negative if taken as
    // long long.
    const long double x = v.is_number_unsigned() ? static_cast<long double>(v.get<unsigned long long>())
                                                 : static_cast<long double>(v.get<long long>());
    if (x < lo || x > hi) ctx.Fail(where, "expected " + range() + ", found " + DescribeJson(v));
    // Where hi admits values above the signed maximum, they come back as negative numbers with the
    // same bits: 18446744073709551615 returns as -1, and a cast to unsigned long long restores it.
    return v.is_number_unsigned() ? static_cast<long long>(v.get<unsigned long long>()) : v.get<long long>();
}

// n is at most 4, the size of the result; components beyond n stay 0. An error in an element names
// that element, such as "/position/1" for the second.
glm::vec4 ParseVector(const json& v, const std::string& where, ParseContext& ctx, int n) {
    if (!v.is_array() || static_cast<int>(v.size()) != n)
        ctx.Fail(where, "expected an array of " + std::to_string(n) + " numbers, found " + DescribeJson(v));
    glm::vec4 out(0);
    for (int i = 0; i < n; ++i) out[i] = ParseFloat(v[i], where + "/" + std::to_string(i), ctx);
    return out;
}

float ParseExtent(const json& v, const std::string& where, ParseContext& ctx) {
    return ReadNumber(v, ctx.file, where, NumberRule::Extent());
}

// Goes through ParseExtent for each number, so positions and scales follow the extent rule, which
// ParseVector does not apply.
glm::vec3 ParsePlace(const json& v, const std::string& where, ParseContext& ctx) {
    if (!v.is_array() || v.size() != 3) ctx.Fail(where, "expected an array of 3 numbers, found " + DescribeJson(v));
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = ParseExtent(v[i], where + "/" + std::to_string(i), ctx);
    return out;
}

// Accepts a hex string or an array of 3 or 4 numbers; without an alpha, 1 is filled in. "#ff8000"
// gives red 255 / 255 = 1, green 128 / 255 = about 0.5, blue 0 and alpha 1. Array values are taken
// as they are, with no limit to 0..1.
glm::vec4 ParseColor(const json& v, const std::string& where, ParseContext& ctx) {
    if (v.is_string()) {
        auto s = v.get<std::string>();
        // The digits are checked first because std::stoi would accept "1g" as 1 and throw its own
        // exception on "gg".
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
                      return std::isxdigit(static_cast<unsigned char>(c));
                  });
        if (!ok) ctx.Fail(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + DescribeJson(v));
        // Channel i has its two digits at 1 + 2 * i, after the '#': green is at 3 and 4.
        auto byte = [&](int i) { return std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
        return {byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.0f};
    }
    if (v.is_array() && v.size() == 3) {
        auto c = ParseVector(v, where, ctx, 3);
        c.w = 1;
        return c;
    }
    return ParseVector(v, where, ctx, 4);
}

// Takes degrees as x, y, z. In the product the rightmost turn acts first: z, then x, then y.
// Another order gives another rotation as soon as two of the angles are non-zero.
glm::quat ParseEuler(const json& v, const std::string& where, ParseContext& ctx) {
    glm::vec3 r = glm::radians(glm::vec3(ParseVector(v, where, ctx, 3)));
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

namespace {

// The accepted keys of a node. A new one also has to go into the message in Index and be read by
// Build or BuildPlace.
const std::set<std::string> kNodeKeys = {"id",       "name",  "tag",        "layer",    "active",  "position",
                                         "rotation", "scale", "components", "children", "template"};

// Pre-pass: node indices, ids and component types, so references can be checked in any order.
void Index(const json& node, const std::string& where, ParseContext& ctx, int& next) {
    if (!node.is_object()) ctx.Fail(where, "expected a node object, found " + DescribeJson(node));
    for (auto& [k, _] : node.items())
        if (!kNodeKeys.count(k))
            ctx.Fail(where + "/" + k,
                     "expected a node field (id, name, tag, layer, active, position, rotation, scale, "
                     "components, children, template), found unknown field " +
                         Quote(k) + DidYouMean(k, std::vector<std::string>(kNodeKeys.begin(), kNodeKeys.end())));
    // Numbers nodes parent first, then children in file order: the root is 0, its first child 1,
    // that child's child 2, the root's second child 3. Build has to count the same way, as ids and
    // nodeTypes are looked up by this number.
    int index = next++;
    ctx.nodeTypes.emplace_back();
    // Tested with contains first, because reading a missing key of a const object is undefined in
    // the JSON library.
    if (node.contains("id")) {
        auto& id = node["id"];
        if (!id.is_string() || id.get<std::string>().empty())
            ctx.Fail(where + "/id", "expected a non-empty string id, found " + DescribeJson(id));
        // emplace leaves the first holder of an id in place, so references still resolve to it
        // while the duplicate is reported.
        if (!ctx.ids.emplace(id.get<std::string>(), index).second)
            ctx.Try([&] {
                ctx.Fail(where + "/id", "expected a unique id, found " + Quote(id.get<std::string>()) + " used twice");
            });
    }
    // A node made from a template also has the components of the template's root, so their types
    // are listed. If the template cannot be loaded the list is incomplete, and the node goes into
    // unknownNodes.
    if (node.contains("template") && !ctx.Try([&] {
            auto tmpl = ctx.LoadTemplate(node["template"], where + "/template");
            for (auto& c : tmpl->GetRootDesc().components) ctx.nodeTypes[index].push_back(c.type);
        }))
        ctx.unknownNodes.insert(index);
    if (node.contains("components")) {
        auto& comps = node["components"];
        // Mistakes of shape, here and below, fail outside Try and so end the work on this file:
        // Build reads the same values again without checking them.
        if (!comps.is_array())
            ctx.Fail(where + "/components", "expected an array of components, found " + DescribeJson(comps));
        for (size_t i = 0; i < comps.size(); ++i) {
            auto cw = where + "/components/" + std::to_string(i);
            auto& c = comps[i];
            if (!c.is_object()) ctx.Fail(cw, "expected a component object, found " + DescribeJson(c));
            if (!c.contains("type") || !c["type"].is_string())
                ctx.Fail(cw + "/type", "expected a component type name (string)");
            auto* info = ctx.registry.FindComponent(c["type"].get<std::string>());
            if (info) {
                ctx.nodeTypes[index].push_back(info);
                continue;
            }
            // Noted before the mistake is reported, so that Build does not run the cross-component
            // checks on a node with a component missing.
            ctx.unknownNodes.insert(index);
            ctx.Try([&] {
                ctx.Fail(cw + "/type", "expected a known component type, found unknown type " +
                                           Quote(c["type"].get<std::string>()) +
                                           DidYouMean(c["type"].get<std::string>(), ctx.registry.ComponentNames()));
            });
        }
    }
    if (node.contains("children")) {
        auto& ch = node["children"];
        if (!ch.is_array()) ctx.Fail(where + "/children", "expected an array of nodes, found " + DescribeJson(ch));
        // The shared counter carries on through the whole subtree. The recursion is bounded by the
        // depth check made on the text.
        for (size_t i = 0; i < ch.size(); ++i) Index(ch[i], where + "/children/" + std::to_string(i), ctx, next);
    }
}

class NoNodes : public ReferenceResolver {
public:
    Node* ResolveNode(int) const override { return nullptr; }
};

// Checks across the node's components, on stand-ins that hold the file's values.
void CheckNode(const TemplateNodeDesc& d, const std::string& where, ParseContext& ctx) {
    const auto& checks = ctx.registry.GetNodeChecks();
    // Counts the components written in this file; those that come from a template are not among
    // them.
    if (checks.empty() || d.components.size() < 2) return;
    std::vector<const ComponentTypeInfo*> types;
    for (auto& cd : d.components) types.push_back(cd.type);
    // Asks by type first, so that components are created for nodes that at least one check applies
    // to.
    if (std::none_of(checks.begin(), checks.end(), [&](auto& c) { return c.finds(ctx.registry, types); })) return;
    std::vector<std::unique_ptr<Component>> probes;
    std::vector<const Component*> on;
    std::vector<std::pair<const Component*, std::string>> places;
    for (size_t i = 0; i < d.components.size(); ++i) {
        auto& cd = d.components[i];
        auto probe = cd.type->create();
        for (auto& apply : cd.appliers) apply(*probe, NoNodes{});
        on.push_back(probe.get());
        places.emplace_back(probe.get(), where + "/components/" + std::to_string(i));
        probes.push_back(std::move(probe));
    }
    NodeCheckContext check(ctx.file, std::move(places), &ctx.loader);
    for (auto& c : checks) c.run(on, check);
}

void BuildPlace(const json& node, const std::string& where, ParseContext& ctx, TemplateNodeDesc& desc);

// The second pass: makes the description tree from a document whose shape Index has accepted.
// Mistakes in one part are caught by Try, so the other parts and the children are still looked at.
std::unique_ptr<TemplateNodeDesc> Build(const json& node, const std::string& where, ParseContext& ctx, int& next) {
    auto d = std::make_unique<TemplateNodeDesc>();
    d->index = next++;
    // Index has asked for this template already, so it comes from the cache or fails again in the
    // same way.
    if (node.contains("template"))
        ctx.Try([&] { d->instanceOf = ctx.LoadTemplate(node["template"], where + "/template"); });
    ctx.Try([&] { BuildPlace(node, where, ctx, *d); });
    if (node.contains("components")) {
        // Compared below with the count after the components, to see whether one of their fields
        // added a mistake.
        const size_t before = ctx.loader.GetErrorCount();
        auto& comps = node["components"];
        for (size_t i = 0; i < comps.size(); ++i) {
            auto cw = where + "/components/" + std::to_string(i);
            auto& c = comps[i];
            ComponentDesc cd;
            cd.type = ctx.registry.FindComponent(c["type"].get<std::string>());
            // Index has reported the unknown type and marked the node. The mark also keeps
            // CheckNode away, which relies on positions in d->components matching those in the
            // file.
            if (!cd.type) continue;
            ParseFields(
                c, cw, cd.type->name, cd.type->fields, ctx,
                [&](const std::string& key, const json& value) {
                    // "type" and "enabled" belong to the component entry itself, not to the fields
                    // of its type. Returning true marks the key as dealt with; other keys return
                    // false.
                    if (key == "type") return true;
                    if (key != "enabled") return false;
                    if (!value.is_boolean())
                        ctx.Fail(cw + "/enabled", "expected true or false, found " + DescribeJson(value));
                    cd.enabled = value.get<bool>();
                    return true;
                },
                [&](FieldDesc::Applier applier) { cd.appliers.push_back(std::move(applier)); });
            d->components.push_back(std::move(cd));
        }
        // Stand-ins missing a field that failed would only tell of that mistake again.
        if (ctx.loader.GetErrorCount() == before && !ctx.unknownNodes.count(d->index))
            ctx.Try([&] { CheckNode(*d, where, ctx); });
    }
    if (node.contains("children")) {
        auto& ch = node["children"];
        // Children come after the node has taken its own number, in the order Index used.
        for (size_t i = 0; i < ch.size(); ++i)
            d->children.push_back(Build(ch[i], where + "/children/" + std::to_string(i), ctx, next));
    }
    return d;
}

// The node's own fields: name, tag, layer, active and its place.
void BuildPlace(const json& node, const std::string& where, ParseContext& ctx, TemplateNodeDesc& desc) {
    auto* d = &desc;
    if (node.contains("name")) {
        if (!node["name"].is_string())
            ctx.Fail(where + "/name", "expected a string, found " + DescribeJson(node["name"]));
        d->name = node["name"].get<std::string>();
        // The has flags record that the file wrote the field, which the value alone cannot show.
        d->hasName = true;
    } else if (node.contains("id")) {
        // The id serves as a name when there is none, but hasName is not set, since the file gave
        // no name.
        d->name = node["id"].get<std::string>();
    }
    if (node.contains("tag")) {
        if (!node["tag"].is_string()) ctx.Fail(where + "/tag", "expected a string, found " + DescribeJson(node["tag"]));
        d->tag = node["tag"].get<std::string>();
        d->hasTag = true;
    }
    if (node.contains("layer")) {
        auto& layer = node["layer"];
        // Short-circuit order matters: the sign is looked at once the value is known to be an
        // integer. -1 is stopped by the second test, 32 by the third, and 3.0 by the first.
        if (!layer.is_number_integer() || (!layer.is_number_unsigned() && layer.get<long long>() < 0) ||
            layer.get<unsigned long long>() > 31)
            ctx.Fail(where + "/layer", "expected a layer number 0..31, found " + DescribeJson(layer));
        d->layer = layer.get<int>();
        d->hasLayer = true;
    }
    if (node.contains("active")) {
        if (!node["active"].is_boolean())
            ctx.Fail(where + "/active", "expected true or false, found " + DescribeJson(node["active"]));
        d->active = node["active"].get<bool>();
        d->hasActive = true;
    }
    if (node.contains("position")) {
        d->position = ParsePlace(node["position"], where + "/position", ctx);
        d->hasPosition = true;
    }
    if (node.contains("rotation")) {
        d->rotation = ParseEuler(node["rotation"], where + "/rotation", ctx);
        d->hasRotation = true;
    }
    if (node.contains("scale")) {
        auto& s = node["scale"];
        // A single number scales the three axes alike: 2 becomes (2, 2, 2).
        d->scale =
            s.is_number() ? glm::vec3(ParseExtent(s, where + "/scale", ctx)) : ParsePlace(s, where + "/scale", ctx);
        d->hasScale = true;
    }
}

}  // namespace

// Naming the file as its own referrer marks a direct load, so that errors carry no "referenced
// from".
std::shared_ptr<const Template> ContentLoader::LoadTemplate(const std::string& path) {
    return LoadTemplateFrom(path, path, "/");
}

// Looks in the cache, then among the files that failed in this load, then for a cycle, and reads
// the file last.
std::shared_ptr<const Template> ContentLoader::LoadTemplateFrom(const std::string& path, const std::string& fromFile,
                                                                const std::string& where) {
    return Outermost([&]() -> std::shared_ptr<const Template> {
        if (auto it = _impl->templates.find(path); it != _impl->templates.end()) return it->second;
        if (auto it = _impl->failedTemplates.find(path); it != _impl->failedTemplates.end())
            throw fromFile == path ? it->second : it->second.ReferencedFrom(fromFile, where);
        auto& stack = _impl->loading;
        // A template enters the cache after its parsing has ended, so one that is still being
        // parsed is found here and not above. If a includes b and b includes a, the error is
        // placed in b and reads "a -> b -> a".
        if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
            std::string chain;
            for (auto& p : stack) chain += p + " -> ";
            throw ContentError(fromFile, where,
                               "expected a template that does not include itself, found " + chain + path);
        }
        // Outside the try below: a file that cannot be read is a mistake of the reference and is
        // not remembered against the path.
        std::string text = ReadText(path, fromFile, where);
        const size_t before = _impl->errors.size();
        std::shared_ptr<const Template> tmpl;
        try {
            tmpl = CheckText(path, text);
        } catch (const ContentError& e) {
            // Kept without the reference, so that each later one can add its own.
            _impl->failedTemplates.emplace(path, e);
            if (fromFile == path) throw;
            throw e.ReferencedFrom(fromFile, where);
        }
        // CheckText can return a tree although mistakes were reported while it was made; with new
        // ones in the list the tree is dropped.
        if (_impl->errors.size() > before) {
            _impl->failedTemplates.emplace(path, _impl->errors[before]);
            ThrowNewErrors(before, path, fromFile, where);
        }
        if (_impl->reloading) {
            // Whoever holds the template keeps holding it: its tree is swapped once every file has loaded.
            if (auto old = _impl->reloading->find(path); old != _impl->reloading->end()) {
                // Takes the tree out of the new template, which is then thrown away. The old
                // object goes into the cache, so templates parsed later in this reload refer to
                // the object that callers hold. A path that was not loaded before skips this and
                // is cached as new.
                _impl->pendingTrees[path] = {std::move(const_cast<Template&>(*tmpl)._root), tmpl->GetNodeCount()};
                _impl->templates[path] = old->second;
                return old->second;
            }
        }
        _impl->templates[path] = tmpl;
        return tmpl;
    });
}

// Checks text from the caller in place of the file's own. The result is not put in the cache, but
// templates and assets it refers to are loaded and cached as usual.
std::shared_ptr<const Template> ContentLoader::CheckTemplateText(const std::string& path, const std::string& text) {
    return Outermost([&] { return CheckText(path, text); });
}

std::shared_ptr<const Template> ContentLoader::CheckText(const std::string& path, const std::string& text) {
    auto& stack = _impl->loading;
    stack.push_back(path);
    // Takes the path off the stack on an exception too; left behind, it would make the next load
    // of this file look like a cycle.
    struct Pop {
        std::vector<std::string>& s;
        ~Pop() { s.pop_back(); }
    } pop{stack};

    json doc = ParseJsonText(text, path);
    ParseContext ctx{_registry, *this, path, {}, {}, {}};
    int next = 0;
    // Runs over the whole document before Build starts, so that references to later nodes can be
    // resolved.
    Index(doc, "", ctx, next);
    int count = next;
    // Build starts again from 0 to give the nodes the numbers Index gave them. count covers the
    // nodes written in this file, not those inside templates it refers to.
    next = 0;
    auto root = Build(doc, "", ctx, next);
    auto tmpl = std::make_shared<Template>();
    tmpl->_path = path;
    tmpl->_root = std::move(root);
    tmpl->_nodeCount = count;
    return tmpl;
}

// Loads the known templates again, and either takes over the result as a whole or puts the old
// caches back and throws. Assets are loaded again as templates ask for them; they become new
// objects, so holders of an old asset keep the old one.
void ContentLoader::Reload() {
    auto oldTemplates = std::move(_impl->templates);
    auto oldAssets = std::move(_impl->assets);
    // A map that has been moved from is valid but of unspecified content, so it is emptied
    // explicitly.
    _impl->templates.clear();
    _impl->assets.clear();
    _impl->pendingTrees.clear();
    // Points at a local map, so it has to be reset on both ways out of this function.
    _impl->reloading = &oldTemplates;
    try {
        // One Outermost around the loop makes the single loads nested, so their mistakes gather in
        // one list and a file that failed is not read again for the next template naming it.
        Outermost([&] {
            // Every template is tried, so that one reload names every mistake.
            for (auto& [path, tmpl] : oldTemplates) try {
                    LoadTemplate(path);
                } catch (const ContentError& e) {
                    Report(e);
                }
            // Outermost stores the result of what it runs, so a value has to be returned.
            return 0;
        });
    } catch (...) {
        // No old template has been changed at this point, as the new trees were kept aside, so
        // putting the maps back undoes the reload.
        _impl->reloading = nullptr;
        _impl->pendingTrees.clear();
        _impl->templates = std::move(oldTemplates);
        _impl->assets = std::move(oldAssets);
        throw;
    }
    _impl->reloading = nullptr;
    for (auto& [path, tree] : _impl->pendingTrees) {
        // The loader made every template it hands out, so it may refill them.
        auto& t = const_cast<Template&>(*_impl->templates[path]);
        // Replaces the tree inside the object callers share and destroys the old one, so
        // references into the old tree must not be kept across a reload.
        t._root = std::move(tree.root);
        t._nodeCount = tree.count;
    }
    _impl->pendingTrees.clear();
}

}  // namespace engine

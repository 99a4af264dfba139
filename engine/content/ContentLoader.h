#pragma once
// Loads scene and template files and assets from the content directory,
// checking them against the registry, and instantiates templates. A file
// is checked whole before anything is built, so bad content builds nothing.
#include "engine/content/ContentError.h"
#include "engine/content/Template.h"

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

class ContentRegistry;

class ContentLoader {
public:
    ContentLoader(ContentRegistry& registry, std::string contentRoot);
    ~ContentLoader();

    const std::string& GetRoot() const { return _root; }
    ContentRegistry& GetRegistry() { return _registry; }

    // Throws ContentError. Loaded once per path; later calls share the result.
    std::shared_ptr<const Template> LoadTemplate(const std::string& path);
    // Checks template text as if it were the file at `path`, without keeping it
    // (for tools and fuzzing); the files it names load and are kept as usual.
    std::shared_ptr<const Template> CheckTemplateText(const std::string& path, const std::string& text);
    // As above, blaming `fromFile` at `where` when the file is missing or includes itself.
    std::shared_ptr<const Template> LoadTemplateFrom(const std::string& path, const std::string& fromFile,
                                                     const std::string& where);
    template <class A>
    std::shared_ptr<const A> LoadAsset(const std::string& path) {
        return std::static_pointer_cast<const A>(LoadAssetOf(typeid(A), path, path, "/"));
    }
    std::shared_ptr<const void> LoadAssetOf(std::type_index type, const std::string& path, const std::string& fromFile,
                                            const std::string& where);
    // Every asset of one kind loaded so far, in the order of their paths.
    template <class A>
    std::vector<std::shared_ptr<const A>> LoadedAssets() const {
        std::vector<std::shared_ptr<const A>> out;
        for (auto& asset : LoadedAssetsOf(typeid(A))) out.push_back(std::static_pointer_cast<const A>(asset));
        return out;
    }
    std::vector<std::shared_ptr<const void>> LoadedAssetsOf(std::type_index type) const;
    // Loads every template loaded so far again from disk, with fresh assets, and
    // refills the same template objects, so that the next instantiation shows
    // the files as they are now; what is built already keeps what it has. All
    // or nothing: on a ContentError everything stays as it was.
    void Reload();
    // Reads a content file as text; throws ContentError naming `fromFile` when it is missing.
    std::string ReadText(const std::string& path, const std::string& fromFile, const std::string& where) const;
    bool Exists(const std::string& path) const;
    // " (did you mean ...?)" naming the file nearest to a `path` that does not exist, or "".
    std::string NearestPath(const std::string& path) const;
    // A mistake found while a load goes on past it, so that one run names the
    // mistakes of every independent file and field; the outermost load then
    // throws the first with all of them. Returns false, keeping nothing, when no
    // load is under way: the caller throws it then.
    bool Report(const ContentError& error);
    // How many mistakes the load under way has reported so far.
    size_t GetErrorCount() const;
    // Content that plays on but is likely a mistake: one line naming the file and
    // the place, to the log as it is found and kept for `--check` to list.
    void Warn(const std::string& file, const std::string& where, const std::string& text);
    const std::vector<std::string>& GetWarnings() const;

private:
    struct Impl;
    // Runs a load; the outermost one throws every mistake reported meanwhile.
    template <class F>
    auto Outermost(F&& load) -> decltype(load());
    std::shared_ptr<const Template> CheckText(const std::string& path, const std::string& text);
    // Throws the first mistake reported since `before` while `path` loaded, seen from `fromFile`, if there is one.
    void ThrowNewErrors(size_t before, const std::string& path, const std::string& fromFile, const std::string& where);
    ContentRegistry& _registry;
    std::string _root;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine

#pragma once
// What the fuzz targets share: the game's registry, and a scratch content
// directory that links the built content and holds the file each input is
// written to before a loader reads it, as it would read any content file.
#include "game/GameContent.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fuzz {

struct Scratch {
    std::string root;
    engine::ContentRegistry registry;
    std::unique_ptr<engine::ContentLoader> loader;

    Scratch() {
        namespace fs = std::filesystem;
        // No font atlases cached for inputs that live for one run.
        setenv("XDG_CACHE_HOME", "/proc/poseway-fuzz-no-cache", 1);
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/poseway-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        for (auto& entry : fs::directory_iterator(POSEWAY_FUZZ_CONTENT_DIR))
            fs::create_directory_symlink(entry.path(), fs::path(root) / entry.path().filename());
        fs::create_directory(fs::path(root) / "fuzz");
        poseway::RegisterGameContent(registry);
        loader = std::make_unique<engine::ContentLoader>(registry, root);
        // Plain storage: the exit handler runs after static objects are gone.
        static char removeAtExit[4096];
        std::snprintf(removeAtExit, sizeof removeAtExit, "%s", root.c_str());
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    }

    static Scratch& Get() {
        static Scratch scratch;
        return scratch;
    }

    // Writes the input as content file fuzz/<name>; returns its content-relative path.
    std::string Write(const std::string& name, const uint8_t* data, size_t size) const {
        std::ofstream(root + "/fuzz/" + name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return "fuzz/" + name;
    }

    // FUZZ_VERBOSE=1 prints each refusal, to see how far a seed gets.
    static void Report(const engine::ContentError& e) {
        static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
        if (verbose) std::fprintf(stderr, "%s\n", e.what());
    }

    // Runs the registered loader of asset type A on the file, bypassing the loader's cache.
    template <class A>
    void LoadFresh(const std::string& path) {
        const auto* kind = registry.FindAsset(typeid(A));
        if (!kind) std::abort();
        engine::AssetContext ctx{root, path, root + "/" + path, loader.get()};
        try {
            kind->load(ctx);
        } catch (const engine::ContentError& e) {
            // Refused with a clear error: what bad content must get.
            Report(e);
        }
    }
};

}  // namespace fuzz

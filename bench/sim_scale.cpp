// Simulation cost (logic, physics, animation; no rendering) of a running
// stage as the walls, mates and followers grow: 1x is 10 walls with triggers,
// 10 mates standing posed, the player and 20 followers on the formation chain,
// scrolling; 2x and 10x multiply all three. Cost per 1x unit should stay flat.
//   bench_sim_scale [frames] [only-this-scale] [audio]
// With "audio" it runs the given scale (1x by default) with the mixer off and
// on the loopback device, in turns, and prints what sound adds to the step.
// The course is today's content with more wall slots and mate markers, in a
// temporary copy; the followers are added through the real pool. Each frame
// is one tick of the runner, one simulation step, with the null renderer.
// Each case also prints the heap allocations per step over the measured
// frames (operator new is counted in this binary), which should be none.
#include "app/runner/Runner.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/levels/LevelPrefab.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> gAllocations{0};

void* Allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;
constexpr float kDt = 1.0f / 60.0f;

Json Read(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(in);
}

void Write(const fs::path& p, const Json& j) { std::ofstream(p) << j.dump(1); }

// The wall slot list repeated `scale` times. In every level template the mate
// markers are replaced by 10 * scale of them, and the gate, the obstacles and
// the mates move ahead by `ahead`, so that the followers' file (one a metre)
// runs on the open course and the measured frames are a steady state.
void ScaleContent(const fs::path& dir, int scale, float ahead) {
    Json scene = Read(dir / "scenes/game.json");
    auto visit = [&](auto& self, Json& node) -> void {
        if (node.contains("components"))
            for (auto& c : node["components"])
                if (c.value("type", "") == "BodyPanelPool") {
                    Json slots = c["bodyPanelSets"];
                    Json scaled = Json::array();
                    for (int i = 0; i < scale; ++i)
                        for (auto& s : slots) scaled.push_back(s);
                    c["bodyPanelSets"] = scaled;
                }
        if (node.contains("children"))
            for (auto& ch : node["children"]) self(self, ch);
    };
    if (scene.is_array())
        for (auto& n : scene) visit(visit, n);
    else
        visit(visit, scene);
    Write(dir / "scenes/game.json", scene);

    for (auto& entry : fs::directory_iterator(dir / "levels")) {
        Json level = Read(entry.path());
        auto mates = [&](auto& self, Json& node) -> void {
            if (!node.contains("children")) return;
            auto& children = node["children"];
            bool scroll = node.value("name", "") == "Scroll";
            if (scroll) {
                Json kept = Json::array();
                for (auto& ch : children)
                    if (ch.value("name", "").rfind("MateMarker", 0) != 0) kept.push_back(ch);
                for (auto& ch : kept) {
                    bool moves = false;
                    if (ch.contains("components"))
                        for (auto& c : ch["components"]) {
                            std::string type = c.value("type", "");
                            moves = moves || type == "BodyPanelStart" || type == "Placement";
                        }
                    if (moves && ch.contains("position")) ch["position"][2] = ch["position"][2].get<float>() + ahead;
                }
                for (int i = 0; i < 10 * scale; ++i) {
                    float x = -1.5f + 1.5f * static_cast<float>(i % 3);
                    kept.push_back({{"name", "MateMarker" + std::to_string(i)},
                                    {"position", {x, 0, ahead + 50 + 6 * i}},
                                    {"components", Json::array({{{"type", "MateMarker"}}})}});
                }
                children = kept;
            }
            for (auto& ch : children) self(self, ch);
        };
        mates(mates, level);
        Write(entry.path(), level);
    }
}

struct Figures {
    double median = 0, p95 = 0;
    double allocations = 0;
    int followers = 0;
};

Figures Run(const fs::path& content, int scale, int frames, bool audio = false) {
    app::RunOptions o;
    o.session.contentDir = content.string();
    o.autoplay = "perfect";
    if (audio) o.audio = engine::AudioOutput::Loopback;
    app::Runner runner(o, nullptr);
    auto& world = runner.GetSession().GetWorld();
    int tick = 0;
    auto frame = [&] { runner.Tick(static_cast<double>(tick++) * app::Runner::kStep); };
    // Until the course scrolls.
    poseway::LevelPrefabDev* level = nullptr;
    for (int i = 0; i < 600 && !(level && level->IsScroll()); ++i) {
        frame();
        level = world.FindComponent<poseway::LevelPrefabDev>(false);
    }
    auto* pool = world.FindComponent<poseway::DoppelPool>(true);
    if (!level || !level->IsScroll() || !pool) {
        std::fprintf(stderr, "the run did not start\n");
        std::exit(1);
    }
    int followers = 20 * scale;
    pool->LevelCreatedInitialize(poseway::InitializeDoppelInfo(level->GetLevelHorizontal(), level->player, followers));
    for (int i = 0; i < followers; ++i) pool->AddDoppel();

    std::vector<double> us;
    us.reserve(frames);
    long long allocations = 0;
    for (int i = 0; i < 60 + frames; ++i) {
        long long a0 = gAllocations.load(std::memory_order_relaxed);
        auto t0 = Clock::now();
        frame();
        auto t1 = Clock::now();
        if (i < 60) continue;
        allocations += gAllocations.load(std::memory_order_relaxed) - a0;
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    Figures f;
    f.median = us[us.size() / 2];
    f.p95 = us[std::min(us.size() - 1, us.size() * 95 / 100)];
    f.allocations = static_cast<double>(allocations) / frames;
    f.followers = static_cast<int>(pool->GetInstances().size());
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    int only = argc > 2 ? std::atoi(argv[2]) : 0;
    engine::Log::SetQuiet(true);
    fs::path root = fs::temp_directory_path() / ("poseway-sim-scale-" + std::to_string(getpid()));
    std::printf("frames per case: %d, dt 1/60 s, perfect play, from the first frame of scrolling + 1 s\n", frames);
    if (argc > 3 && std::string(argv[3]) == "audio") {
        const int scale = only ? only : 1;
        fs::path dir = root / std::to_string(scale);
        fs::create_directories(dir);
        fs::copy(POSEWAY_TEST_CONTENT_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ScaleContent(dir, scale, 20.0f * scale + 20 + kDt * 5 * (60 + frames));
        // In pairs, off then on, so that the machine's drift falls on both alike: the median of the
        // pairs' ratios, beside the medians of the runs' medians.
        std::vector<double> off, on, ratios;
        for (int round = 0; round < 15; ++round) {
            off.push_back(Run(dir, scale, frames, false).median);
            on.push_back(Run(dir, scale, frames, true).median);
            ratios.push_back(on.back() / off.back());
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("%3dx: audio off median %9.1f us  audio on (loopback) median %9.1f us  pairs: %+.1f%%\n", scale,
                    median(off), median(on), 100 * (median(ratios) - 1));
        fs::remove_all(root);
        return 0;
    }
    double unit = 0;
    for (int scale : {1, 2, 10}) {
        if (only && scale != only) continue;
        fs::path dir = root / std::to_string(scale);
        fs::create_directories(dir);
        fs::copy(POSEWAY_TEST_CONTENT_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The file of followers reaches 20 * scale metres; the run covers 5 m/s until the gate.
        ScaleContent(dir, scale, 20.0f * scale + 20 + kDt * 5 * (60 + frames));
        Figures f = Run(dir, scale, frames);
        if (scale == 1) unit = f.median;
        std::printf("%3dx: %4d walls, %4d mates, %4d followers at the end  median %9.1f us  p95 %9.1f us", scale,
                    10 * scale, 10 * scale, f.followers, f.median, f.p95);
        if (unit > 0) std::printf("  per 1x %6.2f x the 1x case", f.median / scale / unit);
        std::printf("  allocations per step %.2f\n", f.allocations);
    }
    fs::remove_all(root);
    return 0;
}

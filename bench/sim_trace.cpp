// Prints one digest a frame of every node's local transform, active flag and
// name, for a scripted headless run: two builds whose traces match moved every
// node bit for bit alike. Used to check that a speed-up changed no behaviour.
//   bench_sim_trace MODE SEED FRAMES   (MODE: perfect, miss, idle)
#include "app/runner/Runner.h"

#include "engine/core/Hash.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Digest {
    uint64_t h = engine::kHashSeed;
    void Add(const void* p, size_t n) { h = engine::HashMore(h, p, n); }
};

void Visit(const engine::Node& n, Digest& d, size_t& count) {
    ++count;
    d.Add(n.GetName().data(), n.GetName().size());
    bool active = n.IsActiveSelf();
    d.Add(&active, sizeof active);
    d.Add(&n.GetLocalPosition(), sizeof(glm::vec3));
    d.Add(&n.GetLocalRotation(), sizeof(glm::quat));
    d.Add(&n.GetLocalScale(), sizeof(glm::vec3));
    for (auto& c : n.GetChildren()) Visit(*c, d, count);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s perfect|miss|idle SEED FRAMES\n", argv[0]);
        return 2;
    }
    engine::Log::SetQuiet(true);
    app::RunOptions o;
    o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    o.session.seed = std::strtoull(argv[2], nullptr, 10);
    o.autoplay = argv[1];
    int frames = std::atoi(argv[3]);
    app::Runner runner(o, nullptr);
    for (int i = 0; i < frames; ++i) {
        runner.Tick(static_cast<double>(i) * app::Runner::kStep);
        Digest d;
        size_t count = 0;
        Visit(runner.GetSession().GetWorld().GetRoot(), d, count);
        std::printf("%d %zu %016llx\n", i, count, static_cast<unsigned long long>(d.h));
    }
    return 0;
}

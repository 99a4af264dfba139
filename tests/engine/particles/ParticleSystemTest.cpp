/*
 * Drives a ParticleSystem in fixed steps and checks its emission cycle, particle lifetimes,
 * motion, colours and restart rules. Most tests call Simulate directly, so the time passed is
 * exactly the number of steps times kDt; one goes through World::Step to cover time scaling, and
 * one builds the emitter from JSON. Counts are read after at least one step, because the burst
 * comes out during a step and not when playing starts.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/particles/Particles.h"
#include "engine/render/Render.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

constexpr float kDt = 0.05f;

// Builds an emitter with a burst of 12, a lifetime of 0.5 s and a cycle of 1 s, which the tests
// then adjust. The fixed seed makes runs repeatable. The fields are set inside the batch so that
// they are in place when the component wakes; playOnAwake would come too late afterwards.
ParticleSystem& AddSystem(World& world, bool playOnAwake = true) {
    auto& n = world.CreateNode("Effect");
    world.BeginBatch();
    auto& ps = n.AddComponent<ParticleSystem>();
    ps.playOnAwake = playOnAwake;
    ps.seed = 7;
    ps.burstCount = 12;
    ps.startLifetime = 0.5f;
    ps.duration = 1;
    world.EndBatch();
    return ps;
}

std::vector<Billboard> Quads(ParticleSystem& ps) {
    std::vector<Billboard> out;
    ps.GetBillboards(out);
    return out;
}

}  // namespace

TEST(ParticleSystemTest, BurstLivesItsLifetimeAndTheCycleEnds) {
    World world;
    auto& ps = AddSystem(world);
    EXPECT_TRUE(ps.IsPlaying());
    ps.Simulate(kDt);
    EXPECT_EQ(ps.GetParticleCount(), 12u);
    for (int i = 0; i < 10; ++i) ps.Simulate(kDt);  // 0.55 s: the burst is gone
    EXPECT_EQ(ps.GetParticleCount(), 0u);
    EXPECT_TRUE(ps.IsPlaying());
    // Brings the total to 21 steps, 1.05 s. The extra step makes sure rounding can't leave the
    // cycle just short of its end, and the time must still read 1.0, not 1.05.
    for (int i = 0; i < 10; ++i) ps.Simulate(kDt);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_FLOAT_EQ(ps.GetTime(), 1.0f);
}

TEST(ParticleSystemTest, LoopingBurstsAgainEveryCycle) {
    World world;
    auto& ps = AddSystem(world);
    ps.looping = true;
    // Longer than the whole run, so no particle dies and the count can only rise at a burst: 12,
    // 24, 36, 48.
    ps.startLifetime = 5;
    int bursts = 0;
    size_t last = 0;
    for (int i = 0; i < 61; ++i) {  // just over three seconds
        ps.Simulate(kDt);
        if (ps.GetParticleCount() > last) ++bursts;
        last = ps.GetParticleCount();
    }
    EXPECT_EQ(bursts, 4);  // at 0, 1, 2 and 3 s
    EXPECT_TRUE(ps.IsPlaying());
}

TEST(ParticleSystemTest, RateEmitsOverTheCycleOnlyAndRespectsTheCap) {
    World world;
    // Does not start by itself, so the burst is switched off and the rate set before the cycle
    // begins.
    auto& ps = AddSystem(world, false);
    ps.burstCount = 0;
    ps.rateOverTime = 20;
    ps.startLifetime = 10;
    ps.Play();
    for (int i = 0; i < 40; ++i) ps.Simulate(kDt);  // 2 s, of which 1 s emits
    // 20 per second over one second of emission; the margin of one allows for rounding at the end
    // of the cycle.
    EXPECT_NEAR(static_cast<double>(ps.GetParticleCount()), 20.0, 1.0);

    // The particles from the first part live 10 s and would already exceed the new cap of 5, so
    // they are removed before the cycle is rewound and started again.
    ps.Clear();
    ps.SetTime(0);
    ps.maxParticles = 5;
    ps.Play();
    for (int i = 0; i < 20; ++i) ps.Simulate(kDt);
    EXPECT_EQ(ps.GetParticleCount(), 5u);
}

TEST(ParticleSystemTest, GravityPullsDownAndColoursAgeTowardsTheEnd) {
    World world;
    auto& ps = AddSystem(world);
    ps.startSpeed = 0;
    ps.radius = 0;
    ps.gravity = 1;
    ps.startColor = {1, 0, 0, 1};
    ps.endColor = {0, 0, 1, 0};
    ps.startLifetime = 1;
    ps.GetNode().SetPosition({0, 10, 0});
    ps.Simulate(kDt);
    for (int i = 0; i < 10; ++i) ps.Simulate(kDt);  // half a second old
    auto quads = Quads(ps);
    ASSERT_EQ(quads.size(), 12u);
    for (auto& q : quads) {
        // A fall of half a second is 0.5 * 9.81 * 0.25, about 1.23, so y must be below roughly
        // 9.07. The lower bound uses 0.6 s squared, 0.36, giving about 8.23. The gap leaves room
        // for the integration method and for a step more or less of age.
        EXPECT_LT(q.position.y, 10 - 0.5f * 9.81f * 0.25f + 0.3f);
        EXPECT_GT(q.position.y, 10 - 0.5f * 9.81f * 0.36f);
        // Halfway through a lifetime of 1 s, red and alpha are halfway from 1 to 0. One step
        // shifts the age by 0.05, which the tolerance of 0.06 covers.
        EXPECT_NEAR(q.color.x, 0.5f, 0.06f);
        EXPECT_NEAR(q.color.w, 0.5f, 0.06f);
    }
}

TEST(ParticleSystemTest, ConeSendsParticlesAlongTheNodesUp) {
    World world;
    auto& ps = AddSystem(world);
    ps.shape = ParticleShape::Cone;
    ps.coneAngle = 10;
    ps.radius = 0;
    ps.GetNode().SetEulerAngles({0, 0, -90});  // up turned to +x
    ps.Simulate(kDt);
    ps.Simulate(kDt);
    for (auto& q : Quads(ps)) {
        EXPECT_GT(q.position.x, 0.1f);
        // The tangent of 10 degrees is about 0.18, so a particle inside the cone stays under 0.2
        // of its distance along x.
        EXPECT_LT(std::abs(q.position.y), q.position.x * 0.2f);
    }
}

TEST(ParticleSystemTest, DeactivatingClearsAndReactivatingStartsAfresh) {
    World world;
    auto& ps = AddSystem(world);
    ps.startLifetime = 5;
    // 1.5 s ends the cycle but not the particles, which live 5 s. The zero count below therefore
    // comes from the deactivation and not from age.
    for (int i = 0; i < 30; ++i) ps.Simulate(kDt);
    ASSERT_FALSE(ps.IsPlaying());
    ps.GetNode().SetActive(false);
    EXPECT_EQ(ps.GetParticleCount(), 0u);
    ps.GetNode().SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_EQ(ps.GetTime(), 0);
    ps.Simulate(kDt);
    EXPECT_EQ(ps.GetParticleCount(), 12u);
}

TEST(ParticleSystemTest, RewindingReplaysTheBurstAndPlayKeepsARunningCycle) {
    World world;
    auto& ps = AddSystem(world);
    ps.startLifetime = 5;
    ps.Simulate(kDt);
    ps.Simulate(kDt);
    ps.Play();  // already playing: no second burst
    ps.Simulate(kDt);
    EXPECT_EQ(ps.GetParticleCount(), 12u);
    // Rewinds without removing live particles: the first 12 remain and the replayed burst makes
    // 24. No Play is needed since the cycle is still running.
    ps.SetTime(0);
    ps.Simulate(kDt);
    EXPECT_EQ(ps.GetParticleCount(), 24u);
}

TEST(ParticleSystemTest, RunsOnTheWorldsScaledTime) {
    World world;
    auto& ps = AddSystem(world);
    world.GetTime().SetTimeScale(0);
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(ps.GetTime(), 0);
    world.GetTime().SetTimeScale(1);
    world.Step(kDt);
    // Only the third step counts; the two taken at scale 0 are not made up for later.
    EXPECT_NEAR(ps.GetTime(), kDt, 1e-5f);
}

TEST(ParticleSystemTest, ContentSetsTheEmitter) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(::testing::TempDir()) / "particles_content";
    // Clears what an earlier run may have left, since a failed ASSERT skips the removal at the
    // end.
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "spark.json") << R"({"name": "Spark", "components": [
        {"type": "ParticleSystem", "duration": 0.8, "burstCount": 30, "shape": "Cone", "coneAngle": 40,
         "startColor": "#ffcc00", "gravity": 0.5, "playOnAwake": false}]})";
    ContentRegistry registry;
    RegisterRenderContent(registry);
    RegisterParticlesContent(registry);
    ContentLoader loader(registry, root.string());
    World world;
    Node& n = Instantiate(world, *loader.LoadTemplate("spark.json"));
    auto* ps = n.GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->GetDuration(), 0.8f);
    EXPECT_EQ(ps->burstCount, 30);
    EXPECT_EQ(ps->shape, ParticleShape::Cone);
    // The file's false must be applied before the component wakes, or the system would already be
    // playing here.
    EXPECT_FALSE(ps->IsPlaying());
    fs::remove_all(root);
}

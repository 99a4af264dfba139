// The world effects through the real scene's controller: pooling, return after
// the particle system's duration, and the warning for an unknown kind.
#include "tests/scenario/SceneFixture.h"

#include "game/effects/IWorldEffectController.h"
#include "game/effects/WorldEffect.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Node.h"

namespace {

using poseway::EffectPlayInfo;
using poseway::EffectType;

// SceneFixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class WorldEffectTest : public SceneFixture, public ::testing::WithParamInterface<EffectType> {
protected:
    void SetUp() override {
        Boot();
        Steps(2);
        effects = World().FindComponent<poseway::WorldEffect>(true);
        // A fatal failure in SetUp keeps the test body from running, so the tests use this pointer
        // without checking it again.
        ASSERT_NE(effects, nullptr);
    }
    // Sends the request through the controller interface resolved from the session, as a caller in
    // the game would, rather than calling the WorldEffect component directly.
    void Play(EffectType type, glm::vec3 at = {0, 1.5f, 6}) {
        session->Resolve<poseway::IWorldEffectController>().PlayStageEffect().OnNext(EffectPlayInfo(at, type));
    }
    // Effect instances under the WorldEffect node, and how many of them are showing.
    int Children() const { return static_cast<int>(effects->GetNode().GetChildren().size()); }
    int ActiveChildren() const {
        int n = 0;
        for (auto& c : effects->GetNode().GetChildren()) n += c->IsActiveSelf() ? 1 : 0;
        return n;
    }
    // Frames that cover the longest effect's duration with margin.
    static constexpr int kPastDuration = 150;

    poseway::WorldEffect* effects = nullptr;
};

TEST_P(WorldEffectTest, FirstPlayCreatesOneInstanceWhichPlaysAndReturnsAfterItsDuration) {
    EffectType type = GetParam();
    EXPECT_EQ(Children(), 0);
    glm::vec3 at{1, 1.5f, 6};
    Play(type, at);
    // No step has run since Play, so the instance must be created and placed within the call
    // itself.
    EXPECT_EQ(effects->GetCreatedCount(type), 1);
    ASSERT_EQ(Children(), 1);
    // This pointer is still read after the effect ends. That works because a returned instance is
    // only switched off and stays a child of the effects node.
    engine::Node* node = effects->GetNode().GetChildren()[0].get();
    EXPECT_TRUE(node->IsActiveSelf());
    EXPECT_FLOAT_EQ(node->GetPosition().x, at.x);
    EXPECT_FLOAT_EQ(node->GetPosition().z, at.z);
    Steps(3);
    auto* particles = node->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_GT(particles->GetParticleCount(), 0u);

    int frames = 0;
    // The frame limit turns an effect that never returns into a failed expectation instead of an
    // endless loop.
    while (node->IsActiveSelf() && frames < kPastDuration) {
        Steps(1);
        ++frames;
    }
    EXPECT_FALSE(node->IsActiveSelf()) << "not returned to its pool";
    // Returned at the particle system's duration, not at once.
    EXPECT_NEAR(frames * kDt, particles->duration, 0.1f);
    EXPECT_EQ(effects->GetIdleCount(type), 1);
}

TEST_P(WorldEffectTest, SecondPlayAfterTheFirstEndedCreatesNothing) {
    EffectType type = GetParam();
    Play(type);
    Steps(kPastDuration);
    ASSERT_EQ(effects->GetIdleCount(type), 1);
    // The only instance is idle, so it is taken from the pool and the created count stays at 1.
    Play(type);
    EXPECT_EQ(effects->GetCreatedCount(type), 1);
    EXPECT_EQ(Children(), 1);
    EXPECT_EQ(ActiveChildren(), 1);
    Steps(3);
    auto* particles = effects->GetNode().GetChildren()[0]->GetComponent<engine::ParticleSystem>();
    EXPECT_GT(particles->GetParticleCount(), 0u) << "a reused instance plays again";
    // Two at once need a second instance of the kind.
    Play(type);
    // The first instance is only three steps into its effect, so the pool is empty and the count
    // grows to 2. Both are idle once they have ended.
    EXPECT_EQ(effects->GetCreatedCount(type), 2);
    Steps(kPastDuration);
    EXPECT_EQ(ActiveChildren(), 0);
    EXPECT_EQ(effects->GetIdleCount(type), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WorldEffectTest,
                         ::testing::Values(EffectType::DustSmoke, EffectType::PickupHeart, EffectType::Fireworks,
                                           EffectType::SparkExplosion));

// A separate suite name lets TEST_F reuse the helpers without a parameter. GetParam must not be
// called from its tests.
class WorldEffectUnknownTest : public WorldEffectTest {};

TEST_F(WorldEffectUnknownTest, UnknownKindWarnsWithItsNumberAndPlaysNothing) {
    for (int32_t value : {4, -1}) {
        Play(static_cast<EffectType>(value));
        // Guards the calls to back() below. On the second pass the earlier warning is still in the
        // log, so the number in the text is what proves a new one arrived.
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().back().text, "Unexpected StageEffectType " + std::to_string(value));
        EXPECT_EQ(log.Lines().back().level, engine::LogLevel::Warning);
    }
    // Gives an instance that was created late the chance to appear before the children are
    // counted.
    Steps(2);
    EXPECT_EQ(Children(), 0);
    for (auto type :
         {EffectType::DustSmoke, EffectType::PickupHeart, EffectType::Fireworks, EffectType::SparkExplosion})
        EXPECT_EQ(effects->GetCreatedCount(type), 0);
}

}  // namespace
